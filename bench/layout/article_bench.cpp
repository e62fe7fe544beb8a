// Layout of an article-like page of 5,000 elements (headings, paragraphs of wrapped
// text with inline links, lists, preformatted blocks) at 1390 x 806, text measured
// with the embedded font through the real renderer. Styles are computed once; each
// iteration is one whole layout pass, as a page frame runs it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/sheets/user_agent_sheet.h"
#include "css/syntax/syntax.h"
#include "layout/layout.h"
#include "render/embedded_fonts.h"

namespace {

using namespace tavnor;

// 24 entries, a count that shares no factor with the step of 5 in sentence(), so 24 words in a row
// use each entry once before any repeats.
constexpr const char* words[] = {"the",    "layout", "engine",  "places", "every", "word",
                                 "of",     "this",   "article", "on",     "lines", "that",
                                 "wrap",   "at",     "the",     "width",  "of",    "its",
                                 "column", "while",  "links",   "and",    "lists", "follow"};

// count words picked by seed, between the given punctuation.
std::string sentence(int seed, int count, const char* before = "", const char* after = "") {
    std::string text = before;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        // The seed sets the starting entry and each further word moves on by 5, wrapping at the
        // end of the table: seed 1 with count 3 takes entries 7, 12 and 17, "this wrap its". Equal
        // arguments give equal text, so every run lays out the same page.
        text += words[(seed * 7 + i * 5) % std::size(words)];
    }
    text += after;
    return text;
}

struct Builder {
    dom::Document document;
    // Counts what element() adds; text nodes are left out, so the loop in article() and the
    // reported counter speak of elements alone.
    int elements = 0;

    dom::NodeId element(dom::NodeId parent, const char* name) {
        const dom::NodeId id = *document.create(dom::NodeKind::Element{name, {}});
        (void)document.append(parent, id);
        ++elements;
        return id;
    }
    void text(dom::NodeId parent, std::string data) {
        (void)document.append(parent, *document.create(dom::NodeKind::Text{std::move(data)}));
    }
};

Builder article(int target_elements) {
    Builder b{*dom::Document::make(dom::page_limits)};
    const dom::NodeId html = b.element(b.document.root(), "html");
    const dom::NodeId body = b.element(html, "body");
    const dom::NodeId main = b.element(body, "article");
    // A section adds 16 elements: a heading, three paragraphs with two links each, a list with
    // four items and the pre block. The target is tested only between sections, so the page may
    // pass it: starting from the 3 wrapper elements, 5,000 takes 313 sections and gives 5,011,
    // while 500 takes 32 and gives 515.
    for (int section = 0; b.elements < target_elements; ++section) {
        b.text(b.element(main, section % 3 ? "h2" : "h1"), sentence(section, 5));
        for (int p = 0; p < 3; ++p) {
            const dom::NodeId para = b.element(main, "p");
            // The five pieces make 87 words in one paragraph. The spaces and the comma passed as
            // punctuation part the link text from its neighbours, since sentence() puts spaces
            // only between its own words.
            b.text(para, sentence(section + p, 40, "", " "));
            b.text(b.element(para, "a"), sentence(p, 3));
            b.text(para, sentence(section * 3 + p, 30, " ", " "));
            b.text(b.element(para, "a"), sentence(p + 1, 2));
            b.text(para, sentence(section + 2 * p, 12, ", ", "."));
        }
        const dom::NodeId list = b.element(main, "ul");
        for (int li = 0; li < 4; ++li) b.text(b.element(list, "li"), sentence(section + li, 9));
        b.text(b.element(main, "pre"),
               "for (int i = 0; i < n; ++i) {\n\tsum += values[i];\n}\nreturn sum;\n");
    }
    return b;
}

void BM_ArticleLayout(benchmark::State& state) {
    Builder page = article(static_cast<int>(state.range(0)));
    std::vector<css::Stylesheet> sheets;
    sheets.push_back(*css::parse(css::user_agent_sheet(), css::sheet_limits));
    sheets.push_back(
        *css::parse("article{max-width:900px;margin:0 auto;padding:0 24px} p{line-height:1.5}"
                    " a{color:#3355cc} pre{background:#f4f4f8;padding:8px;border-radius:4px}",
                    css::sheet_limits));
    const std::vector<css::CascadeSheet> origins = css::page_origins(sheets);
    const css::Prepared prepared(origins, css::MediaEnv{1390, 806, true, false, false});
    const layout::StyleMap styles =
        css::compute_styles(prepared, page.document, css::Interaction{});
    const render::Renderer renderer = *render::Renderer::create(
        std::span<const std::uint8_t>(assets::dejavu_sans, assets::dejavu_sans_size));
    const layout::ImageMap images;

    std::size_t boxes = 0, commands = 0;
    // Only the loop body is timed, which includes freeing the scene at the end of each pass;
    // parsing, styles and the font stay outside.
    for (auto _ : state) {
        auto scene = layout::layout_with_images(page.document, styles, renderer, 1390, 806, images);
        if (!scene) {
            // SkipWithError does not leave the loop by itself, hence the break; the counters below
            // then hold the last good pass, or 0 if there was none.
            state.SkipWithError(layout::to_string(scene.error()).c_str());
            break;
        }
        boxes = scene->boxes.size();
        commands = scene->commands.size();
        benchmark::DoNotOptimize(scene->height);
    }
    state.counters["elements"] = page.elements;
    state.counters["boxes"] = static_cast<double>(boxes);
    state.counters["commands"] = static_cast<double>(commands);
}
// 5,000 elements is the page the goal is set for; 500 shows the cost per element
// when every style fits in the caches.
BENCHMARK(BM_ArticleLayout)->Arg(5'000)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
