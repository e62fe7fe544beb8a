// libFuzzer target: scripts made of the grammar's tokens, picked by the input's
// bytes, run against a small document with low budgets, then a click on every node.
// Any crash, sanitizer report, hang or budget overrun is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"

namespace {

constexpr const char* tokens[] = {
    "let ", "x", "y", "f", "n", "=", "+=", "-=", "++", "--", "(", ")", "{", "}", "[", "]", ";", ",", ".", "?", ":",
    "+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=", "===", "!==", "&&", "||", "!", "=>", "function ",
    "async ", "await ", "return ", "if ", "else ", "while ", "for ", "new ", "import", "Promise", "fetch", "this",
    "event", "true", "false", "null", "undefined", "0", "1", "2.5", "'a'", "'red; x: y'", "'#b'", "'.c'", "'p'",
    "'click'", "document", "body", "style", "color", "fontSize", "classList", "add", "toggle", "remove", "contains",
    "textContent", "innerText", "parentNode", "className", "id", "onclick", "appendChild", "createElement",
    "createTextNode", "querySelector", "getElementById", "addEventListener", "setAttribute", "getAttribute",
    "removeAttribute", "hasAttribute", "length", "trim", "toUpperCase", "toLowerCase", " ", "\n",
};
constexpr std::size_t token_count = sizeof(tokens) / sizeof(tokens[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string source;
    for (std::size_t i = 0; i < size; ++i) source += tokens[data[i] % token_count];

    auto parsed = tavnor::html::parse("<div id=b class=c onclick=\"x = 1\"><p style='color: blue'>a</p><span>t</span></div>",
                                      tavnor::html::page_options);
    if (!parsed) std::abort();
    tavnor::dom::Document& document = parsed->document;
    tavnor::js::Budgets low{.steps = 20'000, .depth = 39, .scopes = 256, .charge = 4096, .memory = 65'536,
                            .source = 16'384, .total_source = 65'536};
    tavnor::js::Engine engine(low);
    (void)engine.run_with_referrer(document, source, "file:///fuzz.html");
    (void)engine.run_with_referrer(document, source, std::nullopt);
    auto nodes = document.preorder(document.root());
    if (nodes) {
        for (tavnor::dom::NodeId node : *nodes) (void)engine.click(document, node);
    }
    if (engine.memory_used > low.memory || engine.scopes.size() > low.scopes || engine.steps > low.steps ||
        engine.source_bytes > low.total_source)
        std::abort();
    for (const auto& [node, list] : engine.listeners) {
        if (list.size() > tavnor::js::max_listeners) std::abort();
    }
    return 0;
}
