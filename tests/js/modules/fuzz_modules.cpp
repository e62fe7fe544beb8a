// libFuzzer target: up to four modules made of module-grammar tokens picked by the
// input's bytes (a 0xFF byte starts the next module), evaluated in order into one
// registry with each import resolved to its specifier, then the job queue and the
// host's answer to every import() (a module, an unknown URL or an error text, picked
// by the input). Any crash, sanitizer report, hang or budget overrun is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"
#include "js/modules.h"

namespace {

constexpr const char* tokens[] = {
    "import ",
    "export ",
    "default ",
    "from ",
    "as ",
    "{ ",
    "} ",
    ", ",
    "; ",
    "'m0'",
    "'m1'",
    "'m2'",
    "'m3'",
    "import { a } from 'm0'; ",
    "import { b as c } from 'm1'; ",
    "import d from 'm2'; ",
    "import 'm3'; ",
    "export let a = 1; ",
    "export let b = a; ",
    "export { a as b } from 'm0'; ",
    "export { b, c as a }; ",
    "export default ",
    "export default function f() { return a; } ",
    "export function g(x) { a = x; } ",
    "let ",
    "var ",
    "const ",
    "function ",
    "return ",
    "if ",
    "while ",
    "(",
    ")",
    "=",
    "+",
    "a",
    "b",
    "c",
    "d",
    "f",
    "g",
    "x",
    "1",
    "'s'",
    "=>",
    "import('m0')",
    "import('m1').then(ns => ns.a)",
    "import('')",
    ".then(ns => { r = ns; ns.g(2); return ns.f(); })",
    ".catch(e => r = e)",
    "ns",
    "r",
    "a = a + 1; ",
    "{ let a = 2; } ",
    "g(3); ",
    "f(); ",
    "document.body.textContent = a; ",
    "async ",
    "await ",
    " ",
    "\n",
};
constexpr std::size_t token_count = sizeof(tokens) / sizeof(tokens[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> sources(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (sources.size() == 4) break;
            sources.emplace_back();
            continue;
        }
        sources.back() += tokens[data[i] % token_count];
    }

    auto parsed = tavnor::html::parse("<p id=b>a</p>", tavnor::html::page_options);
    if (!parsed) std::abort();
    tavnor::dom::Document& document = parsed->document;
    tavnor::js::Budgets low{.steps = 20'000,
                            .depth = 39,
                            .scopes = 256,
                            .charge = 4096,
                            .memory = 65'536,
                            .source = 16'384,
                            .total_source = 65'536};
    tavnor::js::Engine engine(low);
    tavnor::js::Modules modules;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto module = tavnor::js::Module::parse(sources[i]);
        if (!module) continue;
        std::vector<std::string> resolved;
        for (const tavnor::js::Import& request : module->imports)
            resolved.push_back(request.specifier);
        const std::string url = "m" + std::to_string(i);
        (void)modules.evaluate_with_referrer(engine, document, url, *module, resolved, url);
        (void)engine.run_jobs(document);
    }
    std::size_t pick = size;
    for (int round = 0; round < 3; ++round) {
        for (const tavnor::js::ImportRequest& request : engine.take_import_requests()) {
            pick = pick * 31 + request.id;
            tavnor::js::ImportResult result =
                std::unexpected(std::string(pick % 3 == 0 ? 2000 : 5, 'e'));
            if (pick % 3 == 1) result = request.specifier;
            if (pick % 3 == 2) result = std::string("m") + std::to_string(pick % 4);
            (void)modules.complete_import(engine, request.id, result);
            (void)modules.complete_import(engine, request.id,
                                          result);  // a second answer: unknown id
        }
        (void)engine.run_jobs(document);
    }
    if (engine.memory_used > low.memory) std::abort();
    return 0;
}
