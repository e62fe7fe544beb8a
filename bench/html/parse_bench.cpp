// Parser throughput (bytes per second, one thread) on an 8 MB article page, for our
// parser and, in the same run, for Gumbo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "article_page.h"
#include "html/parser.h"

#ifdef TAVNOR_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

const std::string& page() {
    static const std::string text = tavnor::bench::article_page(8'000'000);
    return text;
}

// The machine is shared: the fastest of several repetitions is the figure least
// disturbed by other work, for both parsers alike.
double fastest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// The page loader's options, with room for every node of the big page.
constexpr tavnor::html::ParseOptions bench_options = [] {
    tavnor::html::ParseOptions options = tavnor::html::page_options;
    options.max_nodes = 10'000'000;
    return options;
}();

void BM_TavnorParse(benchmark::State& state) {
    const std::string& text = page();
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto result = tavnor::html::parse(text, bench_options);
        if (!result) {
            state.SkipWithError(tavnor::html::to_string(result.error()).c_str());
            return;
        }
        nodes = result->document.count();
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TavnorParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);

#ifdef TAVNOR_HAVE_GUMBO
void BM_GumboParse(benchmark::State& state) {
    const std::string& text = page();
    for (auto _ : state) {
        GumboOutput* output =
            gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
        benchmark::DoNotOptimize(output);
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
// Both parsers in turn within each iteration, so that load changes on the shared
// machine touch both alike; the counters are from each parser's fastest pass.
void BM_SideBySide(benchmark::State& state) {
    const std::string& text = page();
    double fastest_tavnor = 1e30;
    double fastest_gumbo = 1e30;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            auto result = tavnor::html::parse(text, bench_options);
            benchmark::DoNotOptimize(result);
        }
        auto middle = std::chrono::steady_clock::now();
        GumboOutput* output =
            gumbo_parse_with_options(&kGumboDefaultOptions, text.data(), text.size());
        gumbo_destroy_output(&kGumboDefaultOptions, output);
        auto end = std::chrono::steady_clock::now();
        double ours = std::chrono::duration<double>(middle - start).count();
        double theirs = std::chrono::duration<double>(end - middle).count();
        fastest_tavnor = std::min(fastest_tavnor, ours);
        fastest_gumbo = std::min(fastest_gumbo, theirs);
        state.SetIterationTime(ours + theirs);
    }
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    state.counters["tavnor_MB/s"] = megabytes / fastest_tavnor;
    state.counters["gumbo_MB/s"] = megabytes / fastest_gumbo;
    state.counters["ratio"] = fastest_gumbo / fastest_tavnor;
}
BENCHMARK(BM_SideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

BENCHMARK(BM_GumboParse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);
#endif

}  // namespace

BENCHMARK_MAIN();
