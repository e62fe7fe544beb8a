// A wheel step in the window: the page drawn at the next scroll offset, either laid out
// anew (cascade, layout, raster: what every step cost before) or drawn from the scene
// of the last frame (what the browser does now). The page is 2,000 sibling elements
// under 20 rules of 500 ":nth-last-child(n)" each, whose matching costs the cascade
// about a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/block_on.h"
#include "app/page.h"
#include "app/shell/page_frame.h"
#include "render/renderer.h"

namespace {

std::string sibling_page(int siblings) {
    std::string selector = "i";
    for (int i = 0; i < 500; ++i) selector += ":nth-last-child(n)";
    std::string html = "<style>";
    for (int r = 0; r < 20; ++r) html += selector + "{margin-left:" + std::to_string(r) + "px}";
    html += "</style><body>";
    for (int i = 0; i < siblings; ++i) html += "<i>item " + std::to_string(i) + " </i>";
    return html;
}

struct Fixture {
    tavnor::render::Renderer renderer = std::move(tavnor::render::Renderer::standard().value());
    std::shared_ptr<tavnor::app::Page> page =
        std::move(tavnor::app::block_on(
                      tavnor::app::Page::load("file:///tmp/siblings.html", sibling_page(2'000)))
                      ->value());
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

constexpr std::uint32_t width = 1390, height = 806;

void BM_WheelStepLaidOutAgain(benchmark::State& state) {
    Fixture& f = fixture();
    float scroll = 0;
    for (auto _ : state) {
        scroll = scroll == 0 ? 40 : 0;
        tavnor::shell::PageScene none;
        auto frame = tavnor::shell::draw_page(f.page, f.renderer, width, height, scroll, none);
        if (!frame) state.SkipWithError("frame failed");
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WheelStepLaidOutAgain)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_WheelStepFromLastScene(benchmark::State& state) {
    Fixture& f = fixture();
    tavnor::shell::PageScene last;
    if (!tavnor::shell::draw_page(f.page, f.renderer, width, height, 0, last)) {
        state.SkipWithError("frame failed");
        return;
    }
    float scroll = 0;
    for (auto _ : state) {
        scroll = scroll == 0 ? 40 : 0;
        auto frame = tavnor::shell::draw_page(f.page, f.renderer, width, height, scroll, last);
        if (!frame) state.SkipWithError("frame failed");
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WheelStepFromLastScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
