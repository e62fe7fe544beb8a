// The module runtime: modules evaluated one at a time into a registry (each import's
// URL is its specifier here), live bindings, namespaces, every limit and message, and
// import() with its promise, its request for the host and the host's answers.
#include "js/modules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "async_support.h"

namespace tavnor::js::testing {
namespace {

struct ModulePage : AsyncPage {
    Modules modules;

    // Evaluates `source` as the module at `url`, its imports resolved to their
    // specifiers unless `resolved` is given; "ok", "error: …" or "parse: …".
    std::string load(const std::string& url, const std::string& source,
                     std::optional<std::vector<std::string>> resolved = std::nullopt) {
        auto parsed = Module::parse(source);
        if (!parsed) return "parse: " + parsed.error();
        std::vector<std::string> urls;
        if (resolved) {
            urls = *resolved;
        } else {
            for (const Import& request : parsed->imports) urls.push_back(request.specifier);
        }
        auto done = modules.evaluate_with_referrer(engine, document, url, *parsed, urls, url);
        return done ? "ok" : "error: " + done.error();
    }
    // The host's answer for import `id`, then the job queue; "ok" or the error.
    std::string answer(std::uint32_t id, ImportResult result) {
        auto done = modules.complete_import(engine, id, std::move(result));
        auto jobs = engine.run_jobs(document);
        if (!jobs) return "jobs: " + jobs.error();
        return done ? "ok" : "error: " + done.error();
    }
};

const std::string counter = "export let count = 0; export function inc() { count = count + 1; } ";

TEST(ModuleRuntime, ImportedNamesAreLiveBindings) {
    ModulePage page;
    ASSERT_EQ(page.load("m.js", counter), "ok");
    // Each read follows the binding to the exporter's variable as it is now.
    ASSERT_EQ(page.load("main.js",
                        "import { count, inc } from 'm.js'; a = count; inc(); b = count; inc(); "
                        "inc(); c = count;"),
              "ok");
    EXPECT_EQ(page.global("a"), "Number 0");
    EXPECT_EQ(page.global("b"), "Number 1");
    EXPECT_EQ(page.global("c"), "Number 3");
    // Later changes, made from outside any module, are seen through a function of the
    // importer too.
    ASSERT_EQ(page.load("reader.js",
                        "import { count as n } from 'm.js'; export function read() { return n; }"),
              "ok");
    ASSERT_EQ(page.load("bump.js",
                        "import { inc } from 'm.js'; export function twice() { inc(); inc(); }"),
              "ok");
    EXPECT_EQ(page.run("import('bump.js').then(b => b.twice()); import('reader.js').then(ns => r = "
                       "ns.read())"),
              "ok");
    ASSERT_EQ(page.answer(0, "bump.js"), "ok");
    ASSERT_EQ(page.answer(1, "reader.js"), "ok");
    EXPECT_EQ(page.global("r"), "Number 5");
}

TEST(ModuleRuntime, ReexportsPointAtTheOriginalVariable) {
    ModulePage page;
    ASSERT_EQ(page.load("m.js", "export let y = 1; export function set(v) { y = v; }"), "ok");
    ASSERT_EQ(
        page.load(
            "r.js",
            "export { y as z, set } from 'm.js'; import { y } from 'm.js'; export { y as w };"),
        "ok");
    auto m = page.modules.find("m.js");
    auto r = page.modules.find("r.js");
    ASSERT_TRUE(m && r);
    // Every entry of r.js names m.js's variable `y` itself, not a copy or a binding of it.
    for (const char* name : {"z", "w"}) {
        ASSERT_TRUE(r->contains(name)) << name;
        EXPECT_EQ(r->at(name).scope, m->at("y").scope) << name;
        EXPECT_EQ(*r->at(name).name, "y") << name;
    }
    ASSERT_EQ(page.load("main.js", "import { z, w, set } from 'r.js'; set(7); a = z; b = w;"),
              "ok");
    EXPECT_EQ(page.global("a"), "Number 7");
    EXPECT_EQ(page.global("b"), "Number 7");
}

TEST(ModuleRuntime, EvaluationFailures) {
    struct Failure {
        std::vector<std::pair<std::string, std::string>>
            modules;  // (url, source), the last one checked
        std::string expected;
    };
    const std::vector<Failure> cases = {
        {{{"m.js", "export let a = 1;"}, {"x.js", "import { nope } from 'm.js';"}},
         "error: missing module export"},
        {{{"m.js", "export let a = 1;"}, {"x.js", "import d from 'm.js';"}},
         "error: missing module export"},
        {{{"x.js", "import { a } from 'absent.js';"}}, "error: module unavailable"},
        {{{"x.js", "import 'absent.js';"}}, "error: module unavailable"},
        // A top-level return before the exported declaration: nothing to export.
        {{{"x.js", "return; export let x = 1;"}}, "error: uninitialized export"},
        {{{"x.js", "if (false) { x = 1; } export var x = 2;"}}, "ok"},
        {{{"m.js", "export let a = 1;"}, {"x.js", "import { a } from 'm.js'; a = 2;"}},
         "error: cannot assign to import"},
        {{{"m.js", "export let a = 1;"}, {"x.js", "import { a } from 'm.js'; a += 2;"}},
         "error: cannot assign to import"},
        // The module parser already refuses a top-level redeclaration; one in a block of
        // the module scope reaches the evaluator.
        {{{"m.js", "export let a = 1;"}, {"x.js", "import { a } from 'm.js'; { let a = 2; }"}},
         "error: cannot shadow import in module scope"},
        {{{"m.js", "export let a = 1;"},
          {"x.js", "import { a } from 'm.js'; if (true) { function a() {} }"}},
         "error: cannot shadow import in module scope"},
        // In a function body the same name is another scope's.
        {{{"m.js", "export let a = 1;"},
          {"x.js", "import { a } from 'm.js'; function f() { let a = 2; return a; } r = f() + a;"}},
         "ok"},
        {{{"x.js", "nope();"}}, "error: unknown nope"},
        {{{"x.js", "while (true) {}"}}, "error: execution limit"},
    };
    for (const Failure& c : cases) {
        ModulePage page;
        std::string outcome;
        for (const auto& [url, source] : c.modules) outcome = page.load(url, source);
        EXPECT_EQ(outcome, c.expected) << c.modules.back().second;
        if (c.expected != "ok") {
            EXPECT_EQ(page.modules.find(c.modules.back().first), nullptr);
        }
    }
}

TEST(ModuleRuntime, AFailedBodyLeavesItsChangesAndIsNotRegistered) {
    ModulePage page;
    EXPECT_EQ(page.load("x.js", "seen = 1; document.body.innerText = 'changed'; nope;"),
              "error: unknown nope");
    EXPECT_EQ(page.global("seen"), "Number 1");
    EXPECT_NE(page.tree().find("changed"), std::string::npos);
    EXPECT_EQ(page.modules.find("x.js"), nullptr);
    EXPECT_EQ(page.modules.size(), 0u);
}

TEST(ModuleRuntime, AModuleRunsOncePerUrl) {
    ModulePage page;
    ASSERT_EQ(page.run("hits = 0"), "ok");
    EXPECT_EQ(page.load("m.js", "hits = hits + 1; export let a = 1;"), "ok");
    EXPECT_EQ(page.load("m.js", "hits = hits + 1; export let a = 1;"), "ok");
    EXPECT_EQ(page.global("hits"), "Number 1");
    EXPECT_EQ(page.modules.size(), 1u);
}

TEST(ModuleRuntime, RegistryAndGraphShapeLimits) {
    ModulePage page;
    for (int i = 0; i < 32; ++i) {
        std::string url = std::to_string(i);
        url += ".js";
        ASSERT_EQ(page.load(url, "export let a = 1;"), "ok") << i;
    }
    EXPECT_EQ(page.load("32.js", "export let a = 1;"), "error: invalid module graph");
    // An already registered URL still succeeds (it does nothing).
    EXPECT_EQ(page.load("0.js", "export let a = 1;"), "ok");

    ModulePage other;
    ASSERT_EQ(other.load("m.js", "export let a = 1;"), "ok");
    EXPECT_EQ(other.load("x.js", "import { a } from 'm.js';", std::vector<std::string>{}),
              "error: invalid module graph");
    EXPECT_EQ(
        other.load("x.js", "import { a } from 'm.js';", std::vector<std::string>{"m.js", "m.js"}),
        "error: invalid module graph");
}

TEST(ModuleRuntime, BindingsAreChargedToTheEngine) {
    ModulePage page;
    ASSERT_EQ(page.load("m.js", "export let a = 1; export let b = 2;"), "ok");
    page.engine.memory_used = page.engine.budgets.memory - 96 * 3 + 1;
    EXPECT_EQ(page.load("x.js", "import { a, b } from 'm.js';"), "error: memory limit");
    page.engine.memory_used = page.engine.budgets.memory - 96 * 3;
    EXPECT_EQ(page.load("y.js", "import { a, b } from 'm.js';"), "ok");
}

TEST(ModuleRuntime, ModuleScopeSeesGlobalsAndCreatesThemOnAssignment) {
    ModulePage page;
    ASSERT_EQ(page.run("let g = 40"), "ok");
    ASSERT_EQ(page.load("m.js", "let local = 2; made = g + local; export let v = local;"), "ok");
    EXPECT_EQ(page.global("made"), "Number 42");
    EXPECT_EQ(page.global("local"), "no local");
}

TEST(DynamicImport, RequestsCarryTheReferrerOfTheirCode) {
    ModulePage page;
    ASSERT_EQ(page.run("p = import('./a.js')"), "ok");
    ASSERT_EQ(page.load("https://x.test/m.js",
                        "import('./b.js'); export function later() { return import('./c.js'); }"),
              "ok");
    ASSERT_EQ(page.run("import('./d.js').then(ns => ns.later())"), "ok");
    // A function defined in the module keeps the module's referrer, wherever it is called.
    ASSERT_EQ(page.answer(2, "https://x.test/m.js"), "ok");
    std::vector<ImportRequest> requests = page.engine.take_import_requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"./a.js", "file:///page.html"},
        {"./b.js", "https://x.test/m.js"},
        {"./d.js", "file:///page.html"},
        {"./c.js", "https://x.test/m.js"}};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].id, i);
        EXPECT_EQ(requests[i].specifier, expected[i].first);
        EXPECT_EQ(requests[i].referrer.value_or("none"), expected[i].second);
    }
    EXPECT_TRUE(page.engine.take_import_requests().empty());
    EXPECT_EQ(page.state_of("p"), "pending");
}

TEST(DynamicImport, LimitsRejectWithoutARequest) {
    ModulePage page;
    const std::string longest(2048, 'a'), over(2049, 'a');
    EXPECT_EQ(page.run("e = import(''); f = import('" + over + "'); g = import('" + longest + "')"),
              "ok");
    ASSERT_TRUE(page.engine.run_jobs(page.document));
    EXPECT_EQ(page.state_of("e"), "rejected String dynamic import limit");
    EXPECT_EQ(page.state_of("f"), "rejected String dynamic import limit");
    EXPECT_EQ(page.state_of("g"), "pending");
    EXPECT_EQ(page.engine.take_import_requests().size(), 1u);

    // Sixteen pending at once; the seventeenth is refused.
    ModulePage busy;
    for (int i = 0; i < 16; ++i) ASSERT_EQ(busy.run("import('./m.js')"), "ok");
    ASSERT_EQ(busy.run("q = import('./m.js')"), "ok");
    EXPECT_EQ(busy.state_of("q"), "rejected String dynamic import limit");
    EXPECT_EQ(busy.engine.take_import_requests().size(), 16u);
    // A settled one frees a place.
    ASSERT_EQ(busy.answer(0, std::unexpected(std::string("gone"))), "ok");
    ASSERT_EQ(busy.run("q = import('./m.js')"), "ok");
    EXPECT_EQ(busy.state_of("q"), "pending");

    // 128 imports over the life of a page; the 129th is refused even with none pending.
    ModulePage many;
    for (std::uint32_t i = 0; i < 128; ++i) {
        ASSERT_EQ(many.run("import('./m.js')"), "ok");
        ASSERT_EQ(many.answer(i, std::unexpected(std::string("no"))), "ok");
    }
    ASSERT_EQ(many.run("q = import('./m.js')"), "ok");
    EXPECT_EQ(many.state_of("q"), "rejected String dynamic import limit");
    EXPECT_EQ(many.engine.take_import_requests().size(), 128u);
}

TEST(DynamicImport, NamespacesOfTheHostsAnswer) {
    ModulePage page;
    ASSERT_EQ(
        page.load("m.js",
                  counter + "export default 42; export function f() { return 'called ' + count; }"),
        "ok");
    ASSERT_EQ(page.run("import('./m.js').then(ns => { first = ns; r = ns.f(); d = ns.default; u = "
                       "ns.nope; })"),
              "ok");
    ASSERT_EQ(page.answer(0, "m.js"), "ok");
    EXPECT_EQ(page.global("r"), "String called 0");
    EXPECT_EQ(page.global("d"), "Number 42");
    EXPECT_EQ(page.global("u"), "Undefined");
    // A namespace read sees the variable's current value; the same module gives the
    // same namespace, which equals only itself.
    ASSERT_EQ(
        page.run(
            "first.inc(); import('./m.js').then(ns => { same = ns === first; c = ns.count; })"),
        "ok");
    ASSERT_EQ(page.answer(1, "m.js"), "ok");
    EXPECT_EQ(page.global("same"), "Bool true");
    EXPECT_EQ(page.global("c"), "Number 1");
    ASSERT_EQ(page.load("n.js", "export let a = 1;"), "ok");
    ASSERT_EQ(page.run("import('./n.js').then(ns => { other = ns === first; })"), "ok");
    ASSERT_EQ(page.answer(2, "n.js"), "ok");
    EXPECT_EQ(page.global("other"), "Bool false");
}

TEST(DynamicImport, HostErrorsAndUnknownIds) {
    ModulePage page;
    ASSERT_EQ(page.run("a = import('./a.js'); b = import('./b.js'); c = import('./c.js')"), "ok");
    EXPECT_EQ(page.answer(0, std::unexpected(std::string("module graph timeout"))), "ok");
    EXPECT_EQ(page.state_of("a"), "rejected String module graph timeout");
    // A URL the registry does not hold.
    EXPECT_EQ(page.answer(1, "never.js"), "ok");
    EXPECT_EQ(page.state_of("b"), "rejected String module unavailable");
    // Settled or never issued: not pending.
    EXPECT_EQ(page.answer(0, std::unexpected(std::string("again"))),
              "error: unknown import request");
    EXPECT_EQ(page.answer(1, "never.js"), "error: unknown import request");
    ASSERT_EQ(page.load("m.js", "export let a = 1;"), "ok");
    EXPECT_EQ(page.answer(7, "m.js"), "error: unknown import request");
    auto failed = page.engine.fail_import(9, "x");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "unknown import request");
    EXPECT_EQ(page.state_of("c"), "pending");
}

TEST(DynamicImport, LongHostErrorsAreCutAtACharacterBoundary) {
    ModulePage page;
    ASSERT_EQ(page.run("a = import('./a.js'); b = import('./b.js')"), "ok");
    ASSERT_EQ(page.answer(0, std::unexpected(std::string(3000, 'x'))), "ok");
    // 1023 bytes and then a two-byte letter that does not fit.
    ASSERT_EQ(page.answer(1, std::unexpected(std::string(1023, 'y') + "\xc3\xa9zz")), "ok");
    EXPECT_EQ(page.state_of("a"), "rejected String " + std::string(1024, 'x'));
    EXPECT_EQ(page.state_of("b"), "rejected String " + std::string(1023, 'y'));
}

TEST(DynamicImport, MemoryAndPromiseLimitsFailTheExpression) {
    ModulePage page;
    ASSERT_EQ(page.run("x = 1"), "ok");
    page.engine.memory_used =
        page.engine.budgets.memory - 192 - 96 - 8;  // the promise fits, the request not
    EXPECT_EQ(page.run("import('./m.js')"), "error: memory limit");
    EXPECT_TRUE(page.engine.take_import_requests().empty());
    EXPECT_TRUE(page.engine.imports.pending.empty());
}

}  // namespace
}  // namespace tavnor::js::testing
