// Loading the standard fonts (once per process) and measuring words, which the
// layout does thousands of times per frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/renderer.h"

namespace tavnor::render::bench {
namespace {

void BM_StandardFonts(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Renderer::standard());
}
BENCHMARK(BM_StandardFonts)->Unit(benchmark::kMillisecond);

void BM_MeasureWords(benchmark::State& state) {
    auto renderer = Renderer::standard().value();
    const std::vector<std::string> words = {"the",  "browser",     "measures", "every",
                                            "word", "Überschrift", "layout",   "中文",
                                            "and",  "punctuation,"};
    for (auto _ : state) {
        float total = 0;
        for (int i = 0; i < 1000; ++i)
            total += renderer.measure(words[i % words.size()], 16).value();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MeasureWords)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavnor::render::bench
