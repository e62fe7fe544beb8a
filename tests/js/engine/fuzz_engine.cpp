// libFuzzer target: scripts made of the grammar's tokens, picked by the input's
// bytes, run against a small document with low budgets, then the job queue, the
// completion of every fetch (with JSON bodies and host errors picked by the input),
// and a click on every node. Every input runs twice in fresh engines, once with
// prepared function bodies and once with the tree walker only, and the two must
// leave the same trail: outcomes, steps, memory, the scopes made and what each
// reachable one binds (reachable_scopes.h), promises, listeners, requests and the
// document. Any crash, sanitizer report, hang, budget
// overrun or difference between the two ways is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "html/options.h"
#include "html/parser.h"
#include "html/tree_dump.h"
#include "js/convert.h"
#include "js/engine.h"
#include "reachable_scopes.h"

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
    // Functions and calls, so that prepared bodies run often.
    "function f(n) { ",
    "function h(x, x) { ",
    "function f(this) { return this; } ",
    "function f(n) { if (n < 1) return 0; return f(n - 1) + 1; } ",
    "function h(a, b) { let y = a; a += b; b -= y; return a * b + n; } ",
    "let k = (a, b) => a * b + x; ",
    "let c = () => { x = x + 1; return x; }; ",
    "f(3)",
    "f(n - 1)",
    "h(1, 2)",
    "h(x)",
    "k(2, 3)",
    "c()",
    "x = f(12); ",
    "y = h('a', y); ",
    "return n; ",
    "return x + y; ",
    "let n = 0; while (n < 5) { n = n + 1; ",
    "{ let x = 1; ",
    "x = x + 1; ",
    "n = n * 2; ",
    "q = n; ",
    "document.getElementById('b').addEventListener('click', ",
    "e => { x = x + 1; }",
    "function () { f(2); }",
};
// The names a script can make a scope bind (the tokens' identifiers).
constexpr const char* names[] = {"x",   "y",    "f",     "n",        "p",       "g",    "h", "k",
                                 "c",   "q",    "a",     "b",        "e",       "v",    "r", "res",
                                 "rej", "this", "event", "document", "Promise", "fetch"};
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

// A function's scope by its rank among the scopes still reachable (reachable_scopes.h).
std::string describe(const tavnor::js::Value& value,
                     const tavnor::js::testing::ReachableScopes& scopes) {
    using tavnor::js::Value;
    std::string text(tavnor::js::kind_name(value.kind()));
    if (const auto* function = value.get_if<Value::Function>()) {
        text += "@" + scopes.rank(function->scope);
    } else if (const auto* promise = value.get_if<Value::Promise>()) {
        text += "#" + std::to_string(promise->index);
    } else if (const auto* node = value.get_if<Value::NodeRef>()) {
        text += "#" + std::to_string(node->node.index);
    }
    return text + " " + tavnor::js::string(value);
}

// The whole run of one input, and the trail it leaves.
std::string exercise(const std::uint8_t* data, std::size_t size, const std::string& source,
                     const tavnor::js::Budgets& low, bool prepare) {
    std::string trail;
    auto parsed = tavnor::html::parse(
        "<div id=b class=c onclick=\"x = 1\"><p style='color: blue'>a</p><span>t</span></div>",
        tavnor::html::page_options);
    if (!parsed) std::abort();
    tavnor::dom::Document& document = parsed->document;
    tavnor::js::Engine engine(low);
    engine.prepare_calls = prepare;
    const auto note = [&](const std::string& what) {
        trail += what + " | steps " + std::to_string(engine.steps) + " | memory " +
                 std::to_string(engine.memory_used) + " | scopes " +
                 std::to_string(engine.scopes_made) + "\n";
    };
    const auto outcome = [](const auto& result) {
        return result ? std::string("ok") : "error: " + result.error();
    };
    const auto jobs = [&]() {
        auto ran = engine.run_jobs(document);
        note(ran ? "jobs " + std::to_string(*ran) : "jobs error: " + ran.error());
    };
    note("script " + outcome(engine.run_with_referrer(document, source, "file:///fuzz.html")));
    jobs();
    note("script " + outcome(engine.run_with_referrer(document, source, std::nullopt)));
    jobs();
    std::size_t pick = size;
    for (int round = 0; round < 3; ++round) {
        for (const tavnor::js::FetchRequest& request : engine.take_fetch_requests()) {
            trail += "fetch " + std::to_string(request.id) + " " + request.url + "\n";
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
            jobs();
        }
    }
    auto nodes = document.preorder(document.root());
    if (nodes) {
        for (tavnor::dom::NodeId node : *nodes) {
            note(engine.click(document, node) ? "click handled" : "click");
            jobs();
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

    const tavnor::js::testing::ReachableScopes reachable(engine, names);
    const auto describe = [&](const tavnor::js::Value& value) {
        return ::describe(value, reachable);
    };
    for (std::size_t i : reachable.reached()) {
        const tavnor::js::Scope& scope = engine.scopes[i];
        trail += "scope " + reachable.rank(i) + " binds " + std::to_string(scope.vars.size()) + ":";
        for (const char* name : names) {
            if (const tavnor::js::Value* value = scope.vars.find(name))
                trail += std::string(" ") + name + "=" + describe(*value);
        }
        trail += "\n";
    }
    for (const tavnor::js::State& state : async.states) {
        if (const auto* done = std::get_if<tavnor::js::State::Fulfilled>(&state.data)) {
            trail += "fulfilled " + describe(done->value) + "\n";
        } else if (const auto* failed = std::get_if<tavnor::js::State::Rejected>(&state.data)) {
            trail += "rejected " + describe(failed->reason) + "\n";
        } else {
            trail += "pending\n";
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> listeners;
    for (const auto& [node, list] : engine.listeners)
        listeners.emplace_back(node.index, list.size());
    std::sort(listeners.begin(), listeners.end());
    for (const auto& [node, count] : listeners)
        trail += "listeners #" + std::to_string(node) + " " + std::to_string(count) + "\n";
    for (const tavnor::js::ImportRequest& request : engine.take_import_requests())
        trail += "import " + request.specifier + " " + request.referrer.value_or("-") + "\n";
    return trail + tavnor::html::dump_tree(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string source;
    for (std::size_t i = 0; i < size; ++i) source += tokens[data[i] % token_count];
    // The first byte also picks the budgets: mostly the low ones below, but often a step
    // budget that ends the runs anywhere, a lower depth limit or a tight memory budget,
    // so that every way a prepared body can stop is compared with the tree walker's.
    const unsigned selector = size > 0 ? data[0] : 0;
    tavnor::js::Budgets low{.steps = 20'000,
                            .depth = 39,
                            .scopes = 256,
                            .charge = 4096,
                            .memory = 65'536,
                            .source = 16'384,
                            .total_source = 65'536};
    if (selector % 4 != 0) low.steps = 20 + (selector * 97 + size * 13) % 3000;
    if (selector % 8 == 3) low.depth = 8 + (selector + size) % 32;
    if (selector % 16 == 5) low.memory = 1024 + (selector * 131 + size * 29) % 8192;
    if (selector % 32 == 7) low.scopes = 2 + size % 16;
    const std::string prepared = exercise(data, size, source, low, true);
    const std::string walked = exercise(data, size, source, low, false);
    if (prepared != walked) {
        std::fprintf(stderr,
                     "prepared bodies differ from the tree walker\nscript:\n%s\n"
                     "--- tree walker:\n%s\n--- prepared:\n%s\n",
                     source.c_str(), walked.c_str(), prepared.c_str());
        std::abort();
    }
    return 0;
}
