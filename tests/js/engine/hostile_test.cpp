// Hostile scripts: each ends with a limit's message or the document's error, never
// with a crash, a hang or a stack overflow, and the engine keeps working.
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

// Drives scripts that try to use up memory, steps, scopes, call depth, tree size or listeners, and
// checks both the stop and what the page can still do. The table wants one exact message per
// script and then a working engine. The other tests look at stops that no caller sees as an error:
// listener lists, click dispatch and async bodies.
TEST(Hostile, EveryAttackEndsWithItsMessage) {
    // In the last row 16 characters doubled 12 times make 65536, which still fits one charge; `s +
    // s` would need 131072 and fails before the title is written.
    const std::vector<Case> cases = {
        {"let s = 'x'; while (true) s = s + s;", "error: memory limit"},
        {"while (true) { let a = [1, 2, 3]; }", "error: memory limit"},
        {"let f = function () { return f(); }; f()", "error: call depth"},
        {"let f = function (n) { return [f(n), f(n)]; }; f(1)", "error: call depth"},
        {"function f() { f(); f(); } f()", "error: call depth"},
        {"let i = 0; while (true) { (function () {})(); i++; }", "error: scope limit"},
        {"let b = document.body; while (true) b.appendChild(document.createElement('p'))",
         "error: NodeLimit"},
        {"let n = document.body; while (true) { let c = document.createElement('div'); "
         "n.appendChild(c); n = c; }",
         "error: DepthLimit"},
        {"document.body.appendChild(document.documentElement)", "error: Cycle"},
        {"document.remove()", "error: RootMutation"},
        {"let d = document.createElement('p'); d.appendChild(d)", "error: Cycle"},
        {"while (true) document.body.textContent", "error: execution limit"},
        {"let s = 'xxxxxxxxxxxxxxxx'; let i = 0; while (i < 12) { s = s + s; i++; } "
         "document.body.title = s + s;",
         "error: memory limit"},
    };
    for (const auto& c : cases) {
        Page page;
        EXPECT_EQ(page.run(c.script), c.expected) << c.script;
        // This runs in the same page, so it fails if the limit left the engine unusable.
        EXPECT_EQ(page.result("r = 'alive'"), "String alive") << c.script;
    }
}

TEST(Hostile, ListenersThatAddListenersStopAtTheirLimit) {
    Page page;
    ASSERT_EQ(page.run("let p = document.getElementById('a'); adds = 0;"
                       "function add() { adds = adds + 1; p.addEventListener('click', add); }"
                       "p.addEventListener('click', add);"),
              "ok");
    // Each click runs the handlers present when the click reached the node.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(page.engine.click(page.document, page.by_id("a")));
    // The list doubles with each click, 1, 2, 4 up to 64, and the seventh click cannot grow it.
    // `adds` rises before the listener is added, so refused additions count too: 1 + 2 + 4 + 8 +
    // 16 + 32 + 64 = 127.
    EXPECT_EQ(page.engine.listeners.at(page.by_id("a")).size(), 64u);
    EXPECT_EQ(page.result("r = adds"), "Number 127");
}

TEST(Hostile, ClickHandlersRunOnOneBudget) {
    Page page;
    ASSERT_EQ(page.run("let p = document.getElementById('a'); after = 0;"
                       "p.addEventListener('click', function () { while (true) {} });"
                       "p.addEventListener('click', function () { after = after + 1; });"),
              "ok");
    EXPECT_TRUE(page.engine.click(page.document, page.by_id("a")));
    // The first handler spent the whole dispatch's budget; the second found none left.
    EXPECT_EQ(page.result("r = after"), "Number 0");
    // A second click gives the same result, because the looping handler is again first in line.
    EXPECT_TRUE(page.engine.click(page.document, page.by_id("a")));
    EXPECT_EQ(page.result("r = after"), "Number 0");
}

TEST(Hostile, AsyncBodiesNeverFailTheirCaller) {
    Page page;
    // The body's failure stays inside the promise, so the assignment to `r` still happens.
    EXPECT_EQ(page.result("async function f() { while (true) {} } r = f()"), "Promise");
    EXPECT_EQ(page.result("async function f() { nope(); } r = f()"), "Promise");
}

}  // namespace
}  // namespace tavnor::js::testing
