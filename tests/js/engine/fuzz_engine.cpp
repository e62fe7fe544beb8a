// libFuzzer target: scripts made of the grammar's tokens, picked by the input's
// bytes, run against a small document with low budgets, then the job queue, the
// completion of every fetch (with JSON bodies and host errors picked by the input),
// and a click on every node. Any crash, sanitizer report, hang or budget overrun is
// a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "html/options.h"
#include "html/parser.h"
#include "js/engine.h"

namespace {

constexpr const char* tokens[] = {
    "let ",
    "x",
    "y",
    "f",
    "n",
    "=",
    "+=",
    "-=",
    "++",
    "--",
    "(",
    ")",
    "{",
    "}",
    "[",
    "]",
    ";",
    ",",
    ".",
    "?",
    ":",
    "+",
    "-",
    "*",
    "/",
    "%",
    "<",
    ">",
    "<=",
    ">=",
    "==",
    "!=",
    "===",
    "!==",
    "&&",
    "||",
    "!",
    "=>",
    "function ",
    "async ",
    "await ",
    "return ",
    "if ",
    "else ",
    "while ",
    "for ",
    "new ",
    "import",
    "Promise",
    "fetch",
    "this",
    "event",
    "true",
    "false",
    "null",
    "undefined",
    "0",
    "1",
    "2.5",
    "'a'",
    "'red; x: y'",
    "'#b'",
    "'.c'",
    "'p'",
    "'click'",
    "document",
    "body",
    "style",
    "color",
    "fontSize",
    "classList",
    "add",
    "toggle",
    "remove",
    "contains",
    "textContent",
    "innerText",
    "parentNode",
    "className",
    "id",
    "onclick",
    "appendChild",
    "createElement",
    "createTextNode",
    "querySelector",
    "getElementById",
    "addEventListener",
    "setAttribute",
    "getAttribute",
    "removeAttribute",
    "hasAttribute",
    "length",
    "trim",
    "toUpperCase",
    "toLowerCase",
    " ",
    "\n",
    // Promises, responses and async functions.
    "then",
    "catch",
    "finally",
    "resolve",
    "reject",
    "all",
    "json",
    "text",
    "ok",
    "status",
    "url",
    "bodyUsed",
    "Promise.resolve(1)",
    "Promise.reject(2)",
    "new Promise((res, rej) => res(x))",
    "fetch('/a')",
    "async function g() { ",
    "async x => ",
    "await ",
    "await p",
    "let p = ",
    "p.then(v => ",
    "g()",
    ".then(r => r.json())",
    ".then(r => r.text())",
    "Promise.all([",
    "])",
};
// Bodies and errors the host hands back for fetches.
constexpr const char* bodies[] = {
    "{\"a\": [1, 2]}",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
    "\"\\ud800\"",
    "-0",
    "1e400",
    "null",
    "not json",
    "",
    "[1,",
    "{\"a\":1,\"a\":{\"b\":\"c\"}}",
};
constexpr std::size_t token_count = sizeof(tokens) / sizeof(tokens[0]);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string source;
    for (std::size_t i = 0; i < size; ++i) source += tokens[data[i] % token_count];

    auto parsed = tavnor::html::parse(
        "<div id=b class=c onclick=\"x = 1\"><p style='color: blue'>a</p><span>t</span></div>",
        tavnor::html::page_options);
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
    (void)engine.run_with_referrer(document, source, "file:///fuzz.html");
    (void)engine.run_jobs(document);
    (void)engine.run_with_referrer(document, source, std::nullopt);
    (void)engine.run_jobs(document);
    std::size_t pick = size;
    for (int round = 0; round < 3; ++round) {
        for (const tavnor::js::FetchRequest& request : engine.take_fetch_requests()) {
            pick = pick * 31 + request.id;
            const std::size_t choice =
                size > 0 ? (data[pick % size] + pick) % (std::size(bodies) + 2) : 0;
            tavnor::js::FetchResult result = tavnor::js::FetchResponse{request.url, "", 200};
            if (choice < std::size(bodies)) {
                result = tavnor::js::FetchResponse{request.url, bodies[choice],
                                                   static_cast<std::uint16_t>(200 + choice)};
            } else if (choice == std::size(bodies)) {
                result = std::unexpected(std::string("resource network error"));
            } else {
                result = std::unexpected(std::string(5000, 'e'));
            }
            if (!engine.complete_fetch(request.id, std::move(result))) std::abort();
            (void)engine.run_jobs(document);
        }
    }
    auto nodes = document.preorder(document.root());
    if (nodes) {
        for (tavnor::dom::NodeId node : *nodes) {
            (void)engine.click(document, node);
            (void)engine.run_jobs(document);
        }
    }
    const auto& async = engine.async_state;
    if (async.states.size() > tavnor::js::max_promises ||
        async.fetches.size() > tavnor::js::max_fetches_in_flight ||
        async.next_fetch > tavnor::js::max_fetch_ids)
        std::abort();
    if (engine.memory_used > low.memory || engine.scopes_made > low.scopes ||
        engine.scopes.size() > engine.scopes_made || engine.steps > low.steps ||
        engine.source_bytes > low.total_source)
        std::abort();
    for (const auto& [node, list] : engine.listeners) {
        if (list.size() > tavnor::js::max_listeners) std::abort();
    }
    return 0;
}
