// tavnor_js_run FILE: runs one script file in a fresh engine over a small document,
// with every budget raised far past the page's, so that the benchmark scripts can
// be timed as whole processes beside other interpreters. Benchmark use only: pages
// always run with page_budgets.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tavnor_js_run FILE\n", stderr);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    auto parsed = tavnor::html::parse("<p id=p title=t>text</p>", tavnor::html::page_options);
    if (!parsed) return 1;
    tavnor::js::Engine engine(tavnor::js::Budgets{.steps = 4'000'000'000u,
                                                  .depth = 400,
                                                  .scopes = 1u << 22,
                                                  .charge = 1u << 30,
                                                  .memory = 1ull << 40,
                                                  .source = 1u << 24,
                                                  .total_source = 1u << 24});
    auto result = engine.run_with_referrer(parsed->document, text.str(), std::nullopt);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
