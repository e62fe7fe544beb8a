// Rasterising a page-like 1440 x 900 command list.
#include <benchmark/benchmark.h>

#include "page_scene.h"
#include "render/renderer.h"

namespace tavnor::render::bench {
namespace {

// The command list is built before the loop, so only render() and the release of its frame are
// timed.
void BM_RenderPage(benchmark::State& state) {
    auto renderer = Renderer::standard().value();
    const auto commands = page_scene();
    for (auto _ : state) {
        auto frame = renderer.render(page_width, page_height, commands);
        if (!frame) state.SkipWithError(to_string(frame.error()).c_str());
        benchmark::DoNotOptimize(frame);
    }
    state.counters["commands"] = static_cast<double>(commands.size());
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

// Renders with no commands at the same size, which gives the fixed cost of a frame. Taking it from
// the BM_RenderPage time leaves roughly what the commands themselves cost.
void BM_RenderEmptyFrame(benchmark::State& state) {
    auto renderer = Renderer::standard().value();
    const std::vector<Command> commands;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(page_width, page_height, commands));
}
BENCHMARK(BM_RenderEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavnor::render::bench
