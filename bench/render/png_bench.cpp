// Saving a rendered 1440 x 900 page as a PNG file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "page_scene.h"
#include "render/renderer.h"

namespace tavnor::render::bench {
namespace {

// Renders once before timing, so the loop measures encoding and writing alone. Each iteration
// overwrites the same temporary file; its size is read after the loop and before the file is
// removed.
void BM_SavePagePng(benchmark::State& state) {
    auto renderer = Renderer::standard().value();
    const Frame frame = renderer.render(page_width, page_height, page_scene()).value();
    const auto path = std::filesystem::temp_directory_path() / "tavnor-bench-page.png";
    for (auto _ : state) {
        if (auto saved = frame.save_png(path); !saved)
            state.SkipWithError(to_string(saved.error()).c_str());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SavePagePng)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavnor::render::bench
