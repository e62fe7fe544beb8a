// Hostile promise graphs and async bodies: each ends with its message, the page
// goes on working, and nothing recurses with the input's size.
#include "async_support.h"
#include "js/parser.h"

namespace tavnor::js::testing {
namespace {

TEST(HostileAsync, LongAdoptionChains) {
    // Each promise adopts the one made before it: 3,000 links resolved from the far end.
    AsyncPage page;
    EXPECT_EQ(
        page.settle(
            "let first; let prev = new Promise(res => { first = res; }); let i = 0; "
            "while (i < 3000) { let q = prev; prev = new Promise(res => res(q)); i = i + 1; } "
            "prev.then(v => r = v); first('end')"),
        "String end");
    // A chain of then handlers each returning the previous derived promise's successor.
    AsyncPage handlers;
    EXPECT_EQ(
        handlers.settle("let p = Promise.resolve(0); let i = 0; "
                        "while (i < 1000) { p = p.then(v => Promise.resolve(v + 1)); i = i + 1; } "
                        "p.then(v => r = v)"),
        "Number 1000");
}

TEST(HostileAsync, TooManyPromisesInAChain) {
    AsyncPage page;
    EXPECT_EQ(page.settle("let p = Promise.resolve(0); let i = 0; while (i < 4096) { p = p.then(v "
                          "=> v + 1); i = i + 1; }"),
              "error: promise limit | no r");
    // What was made before the limit still runs; the page goes on.
    EXPECT_EQ(page.global("i"), "Number 4095");
    EXPECT_EQ(page.settle("r = 'alive'"), "String alive");
}

TEST(HostileAsync, AwaitLoopsEndWithTheirMessages) {
    // Each turn suspends: the run's step budget or the memory budget ends the task;
    // the queue's own message ends the run when the budget is gone between jobs.
    AsyncPage page;
    EXPECT_EQ(
        page.settle(
            "let p = Promise.resolve(0); async function f() { while (true) { await p; } } q = f()"),
        "no r");
    // Each turn charges its suspension: the engine's memory runs out before the steps.
    EXPECT_EQ(page.state_of("q"), "rejected String memory limit");
    EXPECT_EQ(page.settle("r = 'alive'"), "String alive");
    // With the memory to spare, the step budget of the run ends it.
    Budgets roomy = page_budgets;
    roomy.memory = 64u << 20;
    AsyncPage steps("<p>x</p>", roomy);
    EXPECT_EQ(
        steps.settle(
            "let p = Promise.resolve(0); async function f() { while (true) { await p; } } q = f()"),
        "jobs: microtask execution limit | no r");
    EXPECT_EQ(steps.state_of("q"), "pending");
    AsyncPage budget("<p>x</p>", roomy);
    EXPECT_EQ(budget.settle(
                  "async function f() { while (true) { await 1; x = 1; x = 2; x = 3; } } q = f()"),
              "no r");
    EXPECT_EQ(budget.state_of("q"), "rejected String execution limit");
    // An async body that spins without awaiting spends the run's budget and rejects.
    AsyncPage spin;
    EXPECT_EQ(spin.run("async function f() { while (true) { x = 1; } } q = f()"), "ok");
    EXPECT_EQ(spin.state_of("q"), "rejected String execution limit");
    // A loop whose every turn awaits a value, until memory runs out.
    Budgets small = page_budgets;
    small.memory = 20'000;
    AsyncPage memory("<p>x</p>", small);
    EXPECT_EQ(memory.settle("async function f() { while (true) { await 1; } } q = f()"), "no r");
    EXPECT_EQ(memory.state_of("q"), "rejected String memory limit");
}

TEST(HostileAsync, ContinuationLimit) {
    // Scripts cannot hold that many statements; a syntax tree built here can.
    auto body = [](std::size_t count) {
        std::vector<ExprPtr> statements(count, make_node(Expr::Ident{"this"}));
        return make_node(Expr::Function{{}, make_node(Expr::Block{std::move(statements)}), true});
    };
    for (const auto& [count, expected] : std::vector<std::pair<std::size_t, std::string>>{
             {8192, "fulfilled Undefined"}, {8193, "rejected String async continuation limit"}}) {
        AsyncPage page;
        page.engine.start(page.document);
        auto called = page.engine.call(
            page.document, Value::Function{.scope = 0, .referrer = nullptr, .node = body(count)},
            {}, page.document.root(), 0);
        ASSERT_TRUE(called);
        page.engine.scopes[0].vars.set("q", *called);
        EXPECT_EQ(page.state_of("q"), expected) << count;
    }
}

TEST(HostileAsync, HandlersAddingFetchesAndPromisesForever) {
    AsyncPage page;
    EXPECT_EQ(
        page.settle("function again() { fetch('/x'); let i = 0; while (i < 100) { i = i + 1; } "
                    "return Promise.resolve(0).then(again); } again()"),
        "jobs: microtask execution limit | no r");
    EXPECT_EQ(page.engine.take_fetch_requests().size(), 16u);
}

}  // namespace
}  // namespace tavnor::js::testing
