// Pages built to make the cascade slow or large: twenty thousand custom properties
// on every element, thousands of siblings tested by hundreds of :nth- tests each,
// thousands of comments under hundreds of thousands of :empty tests, and a
// selector list of 71,000 selectors that differ only in their arguments. Each
// must end with the right styles (or the bounded result the match budget gives)
// within a generous heap ceiling; the time each took is printed, not asserted
// (bench/README.md records the figures).
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/sheets/user_agent_sheet.h"
#include "html/parser.h"

// Every allocation of this test program is counted, so that a case can tell the
// most heap it held at once. Not under AddressSanitizer, whose own allocator must
// see every allocation and its release: there the ceilings are not checked.
#if defined(__SANITIZE_ADDRESS__)
#define TAVNOR_COUNTS_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVNOR_COUNTS_HEAP 0
#endif
#endif
#ifndef TAVNOR_COUNTS_HEAP
#define TAVNOR_COUNTS_HEAP 1
#endif

namespace {
std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};

#if TAVNOR_COUNTS_HEAP
void* counted(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    const std::size_t now = heap_now += malloc_usable_size(block);
    std::size_t peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
    }
    return block;
}
void uncounted(void* block) {
    if (block == nullptr) return;
    heap_now -= malloc_usable_size(block);
    std::free(block);
}
#endif
}  // namespace

#if TAVNOR_COUNTS_HEAP
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void operator delete(void* block) noexcept {
    uncounted(block);
}
void operator delete[](void* block) noexcept {
    uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept {
    uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    uncounted(block);
}
#endif

namespace tavnor::css {
namespace {

constexpr std::size_t heap_ceiling = 256u << 20;  // generous: the goal is under 100 MB

const MediaEnv page_env{
    .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};

// The heap and time one case takes, from its construction to report().
class Measure {
  public:
    explicit Measure(const char* name) : name_(name), base_(heap_now.load()) { heap_peak = base_; }
    std::size_t peak_bytes() const { return heap_peak.load() - base_; }
    void report() const {
        const auto ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                .count();
        if (TAVNOR_COUNTS_HEAP) {
            std::printf("%s: %.1f ms, peak heap %.1f MB\n", name_, ms,
                        static_cast<double>(peak_bytes()) / 1e6);
        } else {
            std::printf("%s: %.1f ms (heap not counted)\n", name_, ms);
        }
    }

  private:
    const char* name_;
    std::size_t base_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

dom::Document page(const std::string& body) {
    auto parsed = html::parse("<!doctype html><body>" + body, html::page_options);
    EXPECT_TRUE(parsed.has_value());
    return std::move(parsed->document);
}

std::vector<dom::NodeId> elements_named(const dom::Document& document, std::string_view name) {
    std::vector<dom::NodeId> out;
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::NodeKind::Element* e = document.find(id)->kind.element();
        if (e != nullptr && e->name == name) out.push_back(id);
    }
    return out;
}

std::string many_custom_properties() {
    std::string sheet = "* {";
    for (int i = 0; i < 19999; ++i) sheet += " --v" + std::to_string(i) + ": 1;";
    return sheet + " }";
}

// One rule declaring 19,999 custom properties for every element, once and in two
// sheets: each element's working set is built in one merge, and a child that
// resolves to what it inherits shares its parent's map.
TEST(HostilePages, TwentyThousandCustomPropertiesOnEveryElement) {
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    const std::string text = many_custom_properties();
    ASSERT_GT(text.size(), 200000u);
    for (int copies : {1, 2}) {
        const dom::Document document = page("<p>x");
        Measure measure(copies == 1 ? "custom properties, one sheet"
                                    : "custom properties, two sheets");
        const Stylesheet author = *parse(text, sheet_limits);
        std::vector<CascadeSheet> sheets{{&ua, Origin::UserAgent}};
        for (int i = 0; i < copies; ++i) sheets.push_back({&author, Origin::Author});
        const Prepared prepared(sheets, page_env);
        const auto styles = compute_styles(prepared, document, {});
        measure.report();
        const std::vector<dom::NodeId> p = elements_named(document, "p");
        ASSERT_EQ(p.size(), 1u);
        const ComputedStyle& style = styles.at(p[0]);
        EXPECT_EQ(style.custom.size(), 19999u);
        EXPECT_EQ(style.custom.get("--v0"), "1");
        EXPECT_EQ(style.custom.get("--v19998"), "1");
        EXPECT_FALSE(style.custom.contains("--v19999"));
        EXPECT_LT(measure.peak_bytes(), heap_ceiling);
    }
}

// 29,900 sibling <i> and 20 rules of 500 :nth-last-child(n) tests each. Counting a
// position from the end passes every element sibling after it, a step each, so an
// element d siblings before the last pays 1 + 500 (1 + d) steps for a rule: within
// the rule's budget of 100,000 up to d = 198. The sibling index answers each test
// without rescanning; the plain computation agrees with the walk.
TEST(HostilePages, NthTestsOverThirtyThousandSiblingsAreChargedTheirSteps) {
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    std::string rule;
    for (int i = 0; i < 500; ++i) rule += ":nth-last-child(n)";
    std::string text;
    for (int i = 0; i < 20; ++i) text += rule + " { width: 7px }\n";
    std::string body;
    for (int i = 0; i < 29900; ++i) body += "<i></i>";
    ASSERT_GT(text.size() + body.size(), 380000u);
    const dom::Document document = page(body);
    Measure measure("nth over 29,900 siblings");
    const Stylesheet author = *parse(text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const auto styles = compute_styles(prepared, document, {});
    measure.report();
    EXPECT_LT(measure.peak_bytes(), heap_ceiling);

    const std::vector<dom::NodeId> siblings = elements_named(document, "i");
    ASSERT_EQ(siblings.size(), 29900u);
    // Width is not inherited: the body, the last of its siblings, matches too.
    std::size_t matched = 0, misplaced = 0;
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        const std::size_t after = siblings.size() - 1 - i;
        const bool match = styles.at(siblings[i]).get("width") == "7px";
        matched += match;
        misplaced += match != (after <= 198);
    }
    EXPECT_EQ(matched, 199u);
    EXPECT_EQ(misplaced, 0u);
    // The element-by-element computation, for a few of them.
    const auto body_style = styles.at(*document.parent(siblings[0]));
    for (std::size_t after : {0u, 1u, 198u, 199u, 15000u, 29899u}) {
        const dom::NodeId id = siblings[siblings.size() - 1 - after];
        auto plain = prepared.compute(document, id, &body_style, {});
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, styles.at(id)) << after;
    }
}

// 29,900 sibling <i>, the first of class a, under ten rules `b.yN ~ i ~ … ~ i` that
// can never match and one `i.a ~ i ~ … ~ i` that can: backtracking through the
// preceding siblings would spend each element's whole budget. The searches are
// remembered for the walk, charged as they were first paid; the plain computation
// agrees element by element.
TEST(HostilePages, SiblingCombinatorChainsOverThirtyThousandSiblings) {
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    std::string chain;
    for (int k = 0; k < 7; ++k) chain += " ~ i";
    std::string text;
    for (int r = 0; r < 10; ++r) text += "b.y" + std::to_string(r) + chain + " { width: 1px }\n";
    text += "i.a" + chain + " { height: 2px }\n";
    std::string body = "<i class=a></i>";
    for (int i = 1; i < 29900; ++i) body += "<i></i>";
    const dom::Document document = page(body);
    Measure measure("sibling chains over 29,900 siblings");
    const Stylesheet author = *parse(text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const auto styles = compute_styles(prepared, document, {});
    measure.report();
    EXPECT_LT(measure.peak_bytes(), heap_ceiling);

    const std::vector<dom::NodeId> siblings = elements_named(document, "i");
    ASSERT_EQ(siblings.size(), 29900u);
    std::size_t wide = 0;
    for (dom::NodeId id : siblings) wide += styles.at(id).get("width") == "1px";
    EXPECT_EQ(wide, 0u);
    // Seven siblings at least must come between: the eighth is the first to match.
    EXPECT_EQ(styles.at(siblings[6]).get("height"), "auto");
    EXPECT_EQ(styles.at(siblings[7]).get("height"), "2px");
    const auto body_style = styles.at(*document.parent(siblings[0]));
    for (std::size_t at : {0u, 6u, 7u, 8u, 20u, 21u, 100u, 5000u, 29899u}) {
        auto plain = prepared.compute(document, siblings[at], &body_style, {});
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(*plain, styles.at(siblings[at])) << at;
    }
}

// A div of 29,000 comments under 300 rules of :not(.yN) and 1,000 :empty tests:
// whether the div has content is read once, not for every test. It has none
// (comments do not count), so it matches; its parent does not.
TEST(HostilePages, EmptyTestsOverTwentyNineThousandComments) {
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    std::string empties;
    for (int i = 0; i < 1000; ++i) empties += ":empty";
    std::string text;
    for (int r = 0; r < 300; ++r)
        text += ":not(.y" + std::to_string(r) + ")" + empties + " { width: 1px }\n";
    std::string body = "<div>";
    for (int i = 0; i < 29000; ++i) body += "<!---->";
    const dom::Document document = page(body + "</div>");
    Measure measure(":empty over 29,000 comments");
    const Stylesheet author = *parse(text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const auto styles = compute_styles(prepared, document, {});
    measure.report();
    EXPECT_LT(measure.peak_bytes(), heap_ceiling);
    const std::vector<dom::NodeId> div = elements_named(document, "div");
    ASSERT_EQ(div.size(), 1u);
    EXPECT_EQ(styles.at(div[0]).get("width"), "1px");
    EXPECT_EQ(styles.at(*document.parent(div[0])).get("width"), "auto");
}

// One selector list of 71,000 :not(.xN): the selectors differ only in their
// arguments, so preparation's numbering of equal selectors must not compare them
// pair by pair. Every element matches (it has none of the classes).
TEST(HostilePages, SeventyOneThousandSelectorsThatDifferInTheirArguments) {
    const Stylesheet ua = *parse(user_agent_sheet(), sheet_limits);
    std::string text;
    for (int i = 0; i < 71000; ++i) {
        if (i != 0) text += ", ";
        text += ":not(.x" + std::to_string(i) + ")";
    }
    text += " { color: red }";
    ASSERT_GT(text.size(), 1000000u);
    const dom::Document document = page("<p>a</p><p class=x5>b</p>");
    Measure measure("71,000 :not() selectors");
    const Stylesheet author = *parse(text, sheet_limits);
    const CascadeSheet sheets[] = {{&ua, Origin::UserAgent}, {&author, Origin::Author}};
    const Prepared prepared(sheets, page_env);
    const auto styles = compute_styles(prepared, document, {});
    measure.report();
    EXPECT_LT(measure.peak_bytes(), heap_ceiling);
    for (dom::NodeId p : elements_named(document, "p")) {
        EXPECT_EQ(styles.at(p).get("color"), "red");
    }
}

}  // namespace
}  // namespace tavnor::css
