// The module runtime under the page's own budgets: evaluating a page's full 32 modules
// (each importing the one before and re-exporting a binding of it), and a loop reading
// an imported name (a live binding into another module's scope) beside the same loop
// reading a variable of the module's own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"
#include "js/modules.h"

namespace {

using tavnor::js::Module;

struct Parsed {
    std::string url;
    Module module;
    std::vector<std::string> resolved;
};

Parsed parsed(std::string url, const std::string& source) {
    auto module = Module::parse(source);
    if (!module) std::abort();
    Parsed out{std::move(url), std::move(*module), {}};
    for (const auto& request : out.module.imports) out.resolved.push_back(request.specifier);
    return out;
}

void evaluate_all(benchmark::State& state, const std::vector<Parsed>& graph, double expected) {
    for (auto _ : state) {
        state.PauseTiming();
        auto page = tavnor::html::parse("<p id=p>text</p>", tavnor::html::page_options);
        tavnor::js::Engine engine(tavnor::js::page_budgets);
        tavnor::js::Modules modules;
        state.ResumeTiming();
        bool ok = true;
        for (const Parsed& m : graph) {
            ok = ok && modules.evaluate_with_referrer(engine, page->document, m.url, m.module,
                                                      m.resolved, m.url);
        }
        state.PauseTiming();
        const tavnor::js::Value* r = engine.scopes[0].vars.find("r");
        const auto* number = r ? r->get_if<tavnor::js::Value::Number>() : nullptr;
        if (!ok || number == nullptr || number->value != expected) {
            state.SkipWithError("wrong outcome");
            break;
        }
        state.ResumeTiming();
    }
}

void Graph32(benchmark::State& state) {
    std::vector<Parsed> graph;
    graph.push_back(parsed("m0", "export let v = 1; export function bump() { v = v + 1; }"));
    for (int i = 1; i < 32; ++i) {
        std::string previous = "m";
        previous += std::to_string(i - 1);
        std::string source = "import { v as w, bump } from '";
        source += previous;
        source += "'; bump(); export let v = w + 1; export { bump } from '";
        source += previous;
        source += "'; r = v;";
        std::string url = "m";
        url += std::to_string(i);
        graph.push_back(parsed(std::move(url), source));
    }
    // Each module bumps m0's v, then exports one more than its predecessor's v: m1
    // sees m0's 2 and exports 3, m31 exports 33.
    evaluate_all(state, graph, 33);
}

constexpr const char* loop =
    "let i = 0; let s = 0; while (i < 20000) { s = s + x; i = i + 1; } r = s;";

void ReadImported20000(benchmark::State& state) {
    evaluate_all(state,
                 {parsed("a", "export let x = 1;"),
                  parsed("b", std::string("import { x } from 'a'; ") + loop)},
                 20000);
}

void ReadOwn20000(benchmark::State& state) {
    evaluate_all(state,
                 {parsed("a", "export let x = 1;"), parsed("b", std::string("let x = 1; ") + loop)},
                 20000);
}

}  // namespace

BENCHMARK(Graph32)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadImported20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadOwn20000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
