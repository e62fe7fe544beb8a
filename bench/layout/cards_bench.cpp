// Layout of a page of 1,000 cards in a 5-column grid at 1390 x 806: each card a flex
// row (a round 40 x 40 avatar and a name), a paragraph and a wrapping flex row of 3 to
// 5 tags. Also a comb of 110 nested flex rows, each with a row of words beside the
// next level, to show the cost of deep nesting (every level estimates the widths of
// everything below it). Styles are computed once; each iteration is one whole layout
// pass, as a page frame runs it.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/sheets/user_agent_sheet.h"
#include "css/syntax/syntax.h"
#include "html/parser.h"
#include "layout/layout.h"
#include "render/embedded_fonts.h"

namespace {

using namespace tavnor;

constexpr const char* names[] = {"Ada Lovell", "Brin Okafor", "Cato Reyes", "Dana Whit",
                                 "Emil Sato",  "Faye Marsh",  "Gus Ibarra"};
constexpr const char* tags[] = {"layout", "css", "grid", "flex", "design", "web", "fonts", "ui"};
constexpr const char* words[] = {"cards", "sit",  "in",   "a",    "grid", "of",  "five", "columns",
                                 "each",  "with", "its",  "own",  "row",  "of",  "tags", "that",
                                 "wrap",  "when", "they", "fill", "the",  "card"};

const char* const card_sheet =
    "body{margin:0;font-size:14px}"
    " .grid{display:grid;grid-template-columns:repeat(5, 1fr);gap:16px;padding:16px}"
    " .card{padding:12px;background:#ffffff;border-radius:8px;border-width:1px}"
    " .head{display:flex;align-items:center;gap:8px}"
    " .avatar{width:40px;height:40px;border-radius:50%;background:#8899aa}"
    " .name{font-weight:bold}"
    " .card p{margin:8px 0;line-height:1.4}"
    " .tags{display:flex;flex-wrap:wrap;gap:4px}"
    " .tag{padding:2px 6px;border-radius:4px;background:#eef0f4;font-size:12px}";

std::string cards_page(int count) {
    std::string html = "<!DOCTYPE html><html><body><div class=\"grid\">";
    for (int c = 0; c < count; ++c) {
        html +=
            "<div class=\"card\"><div class=\"head\"><div class=\"avatar\"></div><span "
            "class=\"name\">";
        html += names[c % std::size(names)];
        html += "</span></div><p>";
        for (int w = 0; w < 18; ++w) {
            if (w) html += ' ';
            html += words[(c * 5 + w * 3) % std::size(words)];
        }
        html += "</p><div class=\"tags\">";
        for (int t = 0; t < 3 + c % 3; ++t) {
            html += "<span class=\"tag\">";
            html += tags[(c + t * 3) % std::size(tags)];
            html += "</span>";
        }
        html += "</div></div>";
    }
    return html + "</div></body></html>";
}

// Levels of flex rows, each holding `words` spans and the next level.
std::string comb_page(int levels, int words_per_level) {
    std::string html = "<!DOCTYPE html><html><body>";
    for (int l = 0; l < levels; ++l) {
        html += "<div>";
        for (int w = 0; w < words_per_level; ++w) html += "<span>word</span>";
    }
    for (int l = 0; l < levels; ++l) html += "</div>";
    return html + "</body></html>";
}

void lay_out_repeatedly(benchmark::State& state, const std::string& html, const char* sheet) {
    html::ParseOptions options = html::page_options;
    options.max_input_bytes = 8 << 20;
    const std::expected<html::ParseResult, html::Error> parsed = html::parse(html, options);
    if (!parsed) {
        state.SkipWithError("the page does not parse");
        return;
    }
    const dom::Document& document = parsed->document;
    std::vector<css::Stylesheet> sheets;
    sheets.push_back(*css::parse(css::user_agent_sheet(), css::sheet_limits));
    sheets.push_back(*css::parse(sheet, css::sheet_limits));
    const std::vector<css::CascadeSheet> origins = css::page_origins(sheets);
    const css::Prepared prepared(origins, css::MediaEnv{1390, 806, true, false, false});
    const layout::StyleMap styles = css::compute_styles(prepared, document, css::Interaction{});
    const render::Renderer renderer = *render::Renderer::create(
        std::span<const std::uint8_t>(assets::dejavu_sans, assets::dejavu_sans_size));
    const layout::ImageMap images;

    std::size_t boxes = 0, commands = 0;
    float height = 0;
    for (auto _ : state) {
        auto scene = layout::layout_with_images(document, styles, renderer, 1390, 806, images);
        if (!scene) {
            state.SkipWithError(layout::to_string(scene.error()).c_str());
            break;
        }
        boxes = scene->boxes.size();
        commands = scene->commands.size();
        height = scene->height;
        benchmark::DoNotOptimize(scene->height);
    }
    state.counters["nodes"] = static_cast<double>(document.count());
    state.counters["boxes"] = static_cast<double>(boxes);
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["height"] = height;
}

void BM_CardGridLayout(benchmark::State& state) {
    lay_out_repeatedly(state, cards_page(static_cast<int>(state.range(0))), card_sheet);
}
// 1,000 cards is the page the goal is set for.
BENCHMARK(BM_CardGridLayout)->Arg(1'000)->Unit(benchmark::kMillisecond);

void BM_NestedFlexComb(benchmark::State& state) {
    lay_out_repeatedly(state, comb_page(static_cast<int>(state.range(0)), 80),
                       "body{margin:0} div{display:flex;flex-wrap:wrap}");
}
// 110 levels of 80 words (17,714 boxes), near the deepest a page may nest (119).
BENCHMARK(BM_NestedFlexComb)->Arg(110)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
