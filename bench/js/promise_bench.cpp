// The asynchronous side under the page's own budgets: a chain of 4,000 promises
// created by one script and resolved by one job-queue run, and an async function
// that awaits 1,000 times (each await one suspension, one job and one resumption).
#include <benchmark/benchmark.h>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"

namespace {

using tavnor::js::Engine;

void run(benchmark::State& state, const char* source, double expected) {
    for (auto _ : state) {
        state.PauseTiming();
        auto parsed = tavnor::html::parse("<p id=p>text</p>", tavnor::html::page_options);
        Engine engine(tavnor::js::page_budgets);
        state.ResumeTiming();
        auto result = engine.run_with_referrer(parsed->document, source, std::nullopt);
        auto jobs = engine.run_jobs(parsed->document);
        state.PauseTiming();
        const tavnor::js::Value* r = engine.scopes[0].vars.find("r");
        const auto* number = r ? r->get_if<tavnor::js::Value::Number>() : nullptr;
        if (!result || !jobs || number == nullptr || number->value != expected)
            state.SkipWithError("wrong outcome");
        state.ResumeTiming();
    }
}

// 1 + 3,998 derived promises + the last handler's = 4,000 promises.
void PromiseChain4000(benchmark::State& state) {
    run(state,
        "let p = Promise.resolve(0); let i = 0; while (i < 3998) { p = p.then(v => v + 1); i = i + "
        "1; } "
        "p.then(v => { r = v; })",
        3998);
}

void Await1000(benchmark::State& state) {
    run(state,
        "let p = Promise.resolve(1); async function f() { let i = 0; while (i < 1000) { let v = "
        "await p; i = i + v; } "
        "r = i; } f()",
        1000);
}

}  // namespace

BENCHMARK(PromiseChain4000)->Unit(benchmark::kMillisecond);
BENCHMARK(Await1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
