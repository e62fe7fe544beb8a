// The evaluator under the page's own budgets: a whole 250,000-step budget spent
// by a loop that does work in every turn, and by an empty loop; and the benchmark
// scripts of scripts/ in process (budgets raised here only).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"

namespace {

using tavnor::js::Budgets;
using tavnor::js::Engine;

// The step count still fits in 32 unsigned bits (at most 4,294,967,295). The memory limit needs
// its ull suffix, since shifting a 32-bit 1 by 40 places is undefined.
const Budgets raised{.steps = 4'000'000'000u,
                     .depth = 400,
                     .scopes = 1u << 22,
                     .charge = 1u << 30,
                     .memory = 1ull << 40,
                     .source = 1u << 24,
                     .total_source = 1u << 24};

std::string script_file(const char* name) {
    // Binary mode keeps the script's bytes as they are on disk, with no newline translation.
    std::ifstream file(std::string(TAVNOR_SOURCE_DIR) + "/bench/js/scripts/" + name,
                       std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void run(benchmark::State& state, const std::string& source, const Budgets& budgets,
         const char* expected) {
    for (auto _ : state) {
        // A new document and engine for each iteration, so no variables or spent steps carry over.
        // Building them is not timed, but their destruction at the end of the loop body is,
        // because timing is running again by then.
        state.PauseTiming();
        auto parsed = tavnor::html::parse("<p id=p title=t>text</p>", tavnor::html::page_options);
        Engine engine(budgets);
        state.ResumeTiming();
        auto result = engine.run_with_referrer(parsed->document, source, std::nullopt);
        // Success becomes "ok" and failure its error text, so one comparison serves both the
        // scripts that should finish and the endless loops that should be stopped.
        const std::string outcome = result ? "ok" : result.error();
        if (outcome != expected) state.SkipWithError(outcome.c_str());
        benchmark::DoNotOptimize(engine.steps);
    }
}

// The loop never ends by itself, so "execution limit" is the expected outcome and any other marks
// the benchmark as failed.
void WholeBudgetWithWork(benchmark::State& state) {
    run(state, "let i = 0; let s = 0; while (true) { s = s + i; i = i + 1; }",
        tavnor::js::page_budgets, "execution limit");
}
void WholeBudgetEmptyLoop(benchmark::State& state) {
    run(state, "while (true) {}", tavnor::js::page_budgets, "execution limit");
}
void Script(benchmark::State& state, const char* name) {
    // The file is read before run starts its loop, so disk access is not timed.
    run(state, script_file(name), raised, "ok");
}

}  // namespace

BENCHMARK(WholeBudgetWithWork)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeBudgetEmptyLoop)->Unit(benchmark::kMillisecond);
// The second argument only names the case in the report; the third is passed to Script as the file
// name.
BENCHMARK_CAPTURE(Script, loop_top, "loop_top.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, loop_function, "loop_function.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, fib, "fib.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, string_building, "string_building.js")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Script, dom, "dom.js")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
