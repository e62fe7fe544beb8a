// The cascade over an article-like document of 5,000 elements: Prepared::new plus
// compute for every element, with a 1,500-rule author sheet and with only the
// user-agent sheet. A frame re-runs all of this, so it has to fit well inside one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/reuse/prepared_cache.h"
#include "css/reuse/selector_cache.h"
#include "css/sheets/user_agent_sheet.h"
#include "css/walk/cascader.h"
#include "dom/document.h"

namespace {

using namespace tavnor;

// The page has at least this many elements. The Article constructor may pass it by the tail of its
// last article, so the "elements" counter reports the real number.
constexpr std::size_t element_target = 5000;
constexpr int author_rules = 1500;

// "prefix" + number, built in two steps: GCC 12 warns falsely on the one-line form.
std::string numbered(const char* prefix, std::uint32_t n) {
    std::string out = prefix;
    out += std::to_string(n);
    return out;
}

// A small deterministic generator, so every run measures the same page.
struct Random {
    // The fixed start value makes each new Random repeat the same sequence. Article and
    // author_sheet_text each have their own, so changing one does not shift the draws of the
    // other.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    // Returns 0 to bound - 1, so bound must not be zero: next(3) gives 0, 1 or 2. The low bits of
    // such a generator repeat after short periods, hence the shift that keeps the upper 31.
    std::uint32_t next(std::uint32_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    }
};

// Marks a node whose style is computed without a parent style; cascade_all turns it into a null
// pointer.
constexpr std::uint32_t no_parent = 0xFFFFFFFF;

// For each node in document order, the position of its parent element in that
// order (none for the root element and the document node).
std::vector<std::uint32_t> parent_positions(const dom::Document& document,
                                            const std::vector<dom::NodeId>& order) {
    std::unordered_map<dom::NodeId, std::uint32_t> position;
    // The map is filled completely before any parent is looked up, so the second loop does not
    // depend on parents coming first.
    for (std::size_t i = 0; i < order.size(); ++i) {
        position.emplace(order[i], static_cast<std::uint32_t>(i));
    }
    std::vector<std::uint32_t> out(order.size(), no_parent);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const dom::Node* node = document.find(order[i]);
        // The root element does have a parent, the document node, but that is no element and has
        // no style to inherit, so it counts as none.
        if (!node->parent || document.kind(*node->parent)->element() == nullptr) continue;
        // Throws if the parent is not in the order, so the order must cover the whole tree and not
        // a part cut out of it.
        out[i] = position.at(*node->parent);
    }
    return out;
}

// Builds the article-like page in its constructor from random draws. The draws form one sequence,
// so adding, removing or moving a single call to random.next changes the rest of the page and
// makes timings incomparable with earlier ones.
struct Article {
    dom::Document document = *dom::Document::make(dom::page_limits);
    std::size_t elements = 0;
    Random random;

    // Creates an element, gives it random attributes and appends it to the parent. Two in three
    // elements that may have a class get one, and half of those get a second, which can be the
    // same name again. Without with_class no class draws are made, but id and style are still
    // drawn.
    dom::NodeId add(dom::NodeId parent, const char* name, bool with_class = true) {
        dom::NodeKind::Element e{name, {}};
        if (with_class && random.next(3) != 0) {
            // The same 300 names as in author_sheet_text, so that the sheet's class selectors find
            // elements.
            std::string classes = numbered("c", random.next(300));
            if (random.next(2) == 0) classes += numbered(" c", random.next(300));
            e.attributes.set("class", classes);
        }
        // About one element in 20 gets an id. Its number is the count of elements before this one,
        // so ids are unique: the 41st element would be id40.
        if (random.next(20) == 0)
            e.attributes.set("id", numbered("id", static_cast<std::uint32_t>(elements)));
        if (random.next(40) == 0)
            e.attributes.set("style", "margin-inline-start: 4px; color: #123456");
        dom::NodeId id = *document.create(dom::NodeKind(std::move(e)));
        (void)document.append(parent, id);
        // Counts elements alone; the nodes made by text() are left out, so element_target does not
        // include them.
        ++elements;
        return id;
    }
    void text(dom::NodeId parent) {
        dom::NodeId id =
            *document.create(dom::NodeKind(dom::NodeKind::Text{"Some words of text. "}));
        (void)document.append(parent, id);
    }
    // A p with a text, then zero to three inline elements, each holding a text and followed by
    // another. Text and element siblings therefore alternate, as in running prose.
    void paragraph(dom::NodeId parent) {
        dom::NodeId p = add(parent, "p");
        text(p);
        for (int i = 0, n = static_cast<int>(random.next(4)); i < n; ++i) {
            static const char* inline_names[] = {"a", "em", "span", "strong", "code"};
            text(add(p, inline_names[random.next(5)]));
            text(p);
        }
    }
    // A heading and two to five paragraphs, then by chance a list of three to seven items, a
    // figure and a quoted paragraph. With the section itself that is at most 45 elements.
    void section(dom::NodeId parent) {
        dom::NodeId s = add(parent, random.next(2) ? "section" : "div");
        text(add(s, random.next(2) ? "h2" : "h3"));
        for (int i = 0, n = 2 + static_cast<int>(random.next(4)); i < n; ++i) paragraph(s);
        if (random.next(2) == 0) {
            dom::NodeId list = add(s, random.next(2) ? "ul" : "ol");
            for (int i = 0, n = 3 + static_cast<int>(random.next(5)); i < n; ++i) {
                dom::NodeId li = add(list, "li");
                text(li);
                if (random.next(3) == 0) text(add(li, "a"));
            }
        }
        if (random.next(4) == 0) {
            dom::NodeId figure = add(s, "figure");
            add(figure, "img");
            text(add(figure, "figcaption"));
        }
        if (random.next(5) == 0) paragraph(add(s, "blockquote"));
    }

    Article() {
        dom::NodeId html = add(document.root(), "html", false);
        dom::NodeId head = add(html, "head", false);
        text(add(head, "title", false));
        dom::NodeId body = add(html, "body", false);
        dom::NodeId nav = add(add(body, "header"), "nav");
        dom::NodeId menu = add(nav, "ul");
        for (int i = 0; i < 8; ++i) text(add(add(menu, "li"), "a"));
        dom::NodeId main = add(body, "main");
        // Stops 40 short to leave room for the footer, but the size is checked only between
        // articles. An article has at most 1 + 4 * 45 = 181 elements, so one begun at 4,959 can
        // end at 5,140; the footer then gets no paragraphs.
        while (elements < element_target - 40) {
            dom::NodeId article = add(main, "article");
            for (int i = 0, n = 2 + static_cast<int>(random.next(3)); i < n; ++i) section(article);
        }
        dom::NodeId footer = add(body, "footer");
        while (elements < element_target) text(add(footer, "p"));
    }
};

// Writes the author sheet as text, one rule per line, from a fresh Random, so that each call
// returns the same sheet. The three callers can therefore parse their own copies and still measure
// the same rules.
std::string author_sheet_text() {
    Random random;
    std::string out;
    auto cls = [&] { return numbered(".c", random.next(300)); };
    static const char* types[] = {"p",  "a",       "li",   "span",    "em",     "h2",
                                  "h3", "section", "div",  "article", "figure", "blockquote",
                                  "ul", "ol",      "code", "strong"};
    // The bound must equal the number of entries in types; the same holds for the 12 declarations
    // below.
    auto type = [&] { return std::string(types[random.next(16)]); };
    static const char* declarations[] = {
        "color: #334455",
        "margin: 4px 0",
        "padding: 2px",
        "font-size: 15px",
        "line-height: 1.5",
        "display: block",
        "background-color: #fafafa",
        "border-width: 1px",
        "width: var(--w, 10px)",
        "font-weight: bold",
        "text-align: left",
        "margin-inline-start: 2px",
    };
    for (int i = 0; i < author_rules; ++i) {
        std::string selector;
        // The number of case labels sets the weight of each selector shape: seven of 20 draws give
        // a lone class, two an id, three a descendant chain, two a child combinator, and the other
        // six shapes one each.
        switch (random.next(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
                selector = cls();
                break;
            case 7:
            case 8:
                // Ids are drawn from 5,000 numbers while about one element in 20 has one, so most
                // of these rules match nothing and test how cheaply they are passed over.
                selector = numbered("#id", random.next(5000));
                break;
            case 9:
            case 10:
            case 11:
                selector = "article " + cls() + " " + type();
                break;
            case 12:
            case 13:
                selector = cls() + " > " + type();
                break;
            case 14:
                selector = type() + cls();
                break;
            case 15:
                selector = "main section " + type();
                break;
            case 16:
                // Matches elements of the type that lack the class, which is nearly all of them,
                // so this shape applies far more widely than a lone class.
                selector = type() + ":not(" + cls() + ")";
                break;
            case 17:
                selector = "li:nth-child(2n+1) " + type();
                break;
            case 18:
                // A selector list: one rule with two selectors, so the sheet holds more selectors
                // than rules.
                selector = cls() + ", " + type() + " " + cls();
                break;
            default:
                // The page's one nav holds a menu of li elements with an a in each, so below "nav
                // ul li" just the type "a" can match. Other types reach the ancestor test and fail
                // there.
                selector = "nav ul li " + type();
                break;
        }
        out += selector + " {";
        // Two to four declarations, drawn independently, so a rule may repeat one.
        for (int d = 0, n = 2 + static_cast<int>(random.next(3)); d < n; ++d) {
            out += " ";
            out += declarations[random.next(12)];
            out += ";";
        }
        out += " }\n";
    }
    // Custom properties inherit from the root, so "width: var(--w, 10px)" resolves to 20px and not
    // to its fallback. This rule comes on top of author_rules.
    out += ":root { --w: 20px }\n";
    return out;
}

// The page pipeline's walk, over elements only: each computed from its parent's
// style by one Cascader. The styles are kept by position in document order, where
// a node's parent always comes before it. What the Cascader reused goes to `counts`.
// Kept out of line so that a profiler can count one iteration by this function and
// Prepared's constructor.
[[gnu::noinline]] std::size_t cascade_all(const css::Prepared& prepared,
                                          const dom::Document& document,
                                          const std::vector<dom::NodeId>& order,
                                          const std::vector<std::uint32_t>& parent_position,
                                          css::CascadeCounts& counts) {
    // Sized once and not grown afterwards, since compute is given pointers into it. Positions of
    // non-elements keep a default style that nothing reads.
    std::vector<css::ComputedStyle> styles(order.size());
    const css::Interaction nothing_hovered{};
    css::Cascader cascader(prepared, document, nothing_hovered);
    std::size_t computed = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (document.kind(order[i])->element() == nullptr) continue;
        const std::uint32_t up = parent_position[i];
        // Document order has put the parent's style in place by now. The root element gets a null
        // pointer and starts from no inherited style.
        auto style = cascader.compute(order[i], up == no_parent ? nullptr : &styles[up]);
        // When compute yields nothing the default style stays, and the children inherit from that.
        // The element still counts as computed.
        if (style) styles[i] = std::move(*style);
        ++computed;
    }
    counts = cascader.counts();
    return computed;
}

const css::MediaEnv page_env{.width = 1390, .height = 806, .dark = true};

// Whether each iteration finds the sheets prepared by the one before (as a page's
// frames do) or prepares them and parses their selectors anew (as a first frame).
enum class Selectors : std::uint8_t { SeenBefore, NeverSeen };

// Common body of the three cascade benchmarks. The statics are built on the first call and shared
// by later ones, outside the timed loop; each depends on those above it, so their order matters.
void run(benchmark::State& state, bool with_author, Selectors selectors = Selectors::SeenBefore) {
    static const Article article;
    static const std::vector<dom::NodeId> order =
        *article.document.preorder(article.document.root());
    static const std::vector<std::uint32_t> parent_position =
        parent_positions(article.document, order);
    static const css::Stylesheet ua = *css::parse(css::user_agent_sheet(), css::sheet_limits);
    static const css::Stylesheet author = *css::parse(author_sheet_text(), css::sheet_limits);
    // The entries hold pointers to the sheets, which therefore have to outlive the vector and each
    // Prepared made from it. Being static, they do.
    std::vector<css::CascadeSheet> sheets{{&ua, css::Origin::UserAgent}};
    if (with_author) sheets.push_back({&author, css::Origin::Author});
    std::size_t computed = 0;
    css::CascadeCounts counts;
    for (auto _ : state) {
        // Both calls lie inside the timed loop, so the cost of clearing is part of the never-seen
        // figures.
        if (selectors == Selectors::NeverSeen) {
            css::forget_prepared_tables();
            css::forget_cached_selectors();
        }
        // Built anew in each iteration, as a frame would do; in the SeenBefore case it can draw on
        // what the previous iteration left behind.
        css::Prepared prepared(sheets, page_env);
        computed = cascade_all(prepared, article.document, order, parent_position, counts);
        benchmark::DoNotOptimize(computed);
    }
    // The counters are set after the loop from the last iteration's values, so they describe one
    // pass over the page and not a sum.
    state.counters["elements"] = static_cast<double>(computed);
    // The matching steps do not depend on reuse: a change that moves them changed
    // what is matched.
    state.counters["steps"] = static_cast<double>(counts.match_steps);
    state.counters["built"] = static_cast<double>(counts.built);
    state.counters["rules"] =
        static_cast<double>(with_author ? author.rules.size() + ua.rules.size() : ua.rules.size());
}

void BM_CascadeWithAuthorSheet(benchmark::State& state) {
    run(state, true);
}
void BM_CascadeWithAuthorSheetSelectorsNeverSeen(benchmark::State& state) {
    run(state, true, Selectors::NeverSeen);
}

// The page pipeline's own helper, which also gives every text node a copy of its
// parent's style.
void BM_ComputeStylesWithAuthorSheet(benchmark::State& state) {
    // A second article, separate from the one in run() but identical to it, because both start
    // from the same generator state.
    static const Article article;
    static const css::Stylesheet ua = *css::parse(css::user_agent_sheet(), css::sheet_limits);
    static const css::Stylesheet author = *css::parse(author_sheet_text(), css::sheet_limits);
    css::CascadeSheet sheets[] = {{&ua, css::Origin::UserAgent}, {&author, css::Origin::Author}};
    for (auto _ : state) {
        // The caches are not cleared here, so this compares with BM_CascadeWithAuthorSheet and not
        // with its never-seen variant.
        css::Prepared prepared(sheets, page_env);
        auto styles = css::compute_styles(prepared, article.document, {});
        benchmark::DoNotOptimize(styles.size());
    }
}
void BM_CascadeUserAgentOnly(benchmark::State& state) {
    run(state, false);
}

// Times the constructor of Prepared without the walk. Set against BM_CascadeWithAuthorSheet, it
// shows how much of that time is spent before the first element.
void BM_PrepareAuthorSheet(benchmark::State& state) {
    static const css::Stylesheet ua = *css::parse(css::user_agent_sheet(), css::sheet_limits);
    static const css::Stylesheet author = *css::parse(author_sheet_text(), css::sheet_limits);
    css::CascadeSheet sheets[] = {{&ua, css::Origin::UserAgent}, {&author, css::Origin::Author}};
    for (auto _ : state) {
        css::Prepared prepared(sheets, page_env);
        benchmark::DoNotOptimize(prepared.rules.data());
    }
}
void BM_PrepareAuthorSheetSelectorsNeverSeen(benchmark::State& state) {
    static const css::Stylesheet ua = *css::parse(css::user_agent_sheet(), css::sheet_limits);
    static const css::Stylesheet author = *css::parse(author_sheet_text(), css::sheet_limits);
    css::CascadeSheet sheets[] = {{&ua, css::Origin::UserAgent}, {&author, css::Origin::Author}};
    for (auto _ : state) {
        // Clearing before each construction keeps the iterations alike; otherwise just the first
        // would parse the selectors.
        css::forget_prepared_tables();
        css::forget_cached_selectors();
        css::Prepared prepared(sheets, page_env);
        benchmark::DoNotOptimize(prepared.rules.data());
    }
}

BENCHMARK(BM_CascadeWithAuthorSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeWithAuthorSheetSelectorsNeverSeen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeUserAgentOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareAuthorSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareAuthorSheetSelectorsNeverSeen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeStylesWithAuthorSheet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
