// Async functions: the body runs at once up to its first `await`, suspends there
// and goes on from the job queue; `await` works only where it is evaluated first.
#include "async_support.h"
#include "js/parser.h"

namespace tavnor::js::testing {
namespace {

// Each case gets a page of its own, so globals, promises and spent budgets of one script do not
// reach the next. A failure of the script or the queue would appear as text in front of `r`, so an
// expected value without such a prefix also says that both went well.
void check(const std::vector<Case>& cases, const std::string& prelude = "") {
    for (const Case& c : cases) {
        AsyncPage page;
        EXPECT_EQ(page.settle(prelude + c.script), c.expected) << c.script;
    }
}

// `p` and `s` are already settled, so an await on them waits for the queue and not for a value;
// `log` makes the order of side effects readable.
const std::string prelude =
    "let p = Promise.resolve(3); let s = Promise.resolve('abc'); let log = ''; function add(t) { "
    "log = log + t; } ";

// For 'asbc' the call adds a and stops at its first await, the script adds s, and the queue then
// adds b and c. The case expecting "no r" is a refusal: in `t + await ...` the left operand comes
// before the await, so the call's promise is rejected, and without a handler neither the run nor
// the queue reports it. With the await moved into `let v` the same loop works: 0 + 1 + 2 + 3 + 4 =
// 10.
TEST(Await, AllowedPositionsSuspendAndResume) {
    check(
        {
            {"async function f() { const x = await p; r = x; } f()", "Number 3"},
            {"async function f() { let x = await p; r = x + 1; } f()", "Number 4"},
            {"async function f() { return await p; } f().then(v => r = v)", "Number 3"},
            {"let x; async function f() { x = await p; r = x; } f()", "Number 3"},
            {"async function f() { document.body.id = await p; r = document.body.id; } f()",
             "String 3"},
            {"async function f() { if (await p) { r = 'yes'; } else { r = 'no'; } } f()",
             "String yes"},
            {"async function f() { if (await Promise.resolve(0)) { r = 'yes'; } else { r = 'no'; } "
             "} f()",
             "String no"},
            {"let n = 0; function more() { return Promise.resolve(n < 3); } "
             "async function f() { while (await more()) { n = n + 1; } r = n; } f()",
             "Number 3"},
            {"async function f() { r = (await s).length; } f()", "Number 3"},
            {"async function f() { r = (await s).toUpperCase(); } f()", "String ABC"},
            {"function get() { return Promise.resolve(() => 7); } async function f() { r = (await "
             "get())(); } f()",
             "Number 7"},
            {"async function f() { r = !await p; } f()", "Bool false"},
            {"async function f() { r = -await p; } f()", "Number -3"},
            {"async function f() { r = await p + 1; } f()", "Number 4"},
            {"async function f() { r = await p && 'both'; } f()", "String both"},
            {"async function f() { r = (await Promise.resolve([5, 6]))[1]; } f()", "Number 6"},
            {"async function f() { r = (await p) ? 't' : 'f'; } f()", "String t"},
            {"async function f() { r = await await p; } f()", "Number 3"},
            {"async function f() { r = await Promise.resolve(p); } f()", "Number 3"},
            {"async function f() { import(await s); r = 'after import'; } f()",
             "String after import"},
            {"let g = async x => await Promise.resolve(x * 2); g(4).then(v => r = v)", "Number 8"},
            {"let g = async (x) => { return x; }; g(5).then(v => r = v)", "Number 5"},
            // Statements before and after every await run once, in order.
            {"async function f() { add('a'); await p; add('b'); await p; add('c'); r = log; } f(); "
             "add('s')",
             "String asbc"},
            // await of a value that is not a promise still suspends.
            {"async function f() { add('a'); await 5; add('c'); r = log; } f(); add('b')",
             "String abc"},
            {"async function f() { let v = await 5; r = v; } f()", "Number 5"},
            // Loops and branches around awaits, with locals of the call's scope.
            {"async function f() { let i = 0; let t = 0; while (i < 5) { t = t + await "
             "Promise.resolve(i); i = i + 1; } "
             "r = t; } f()",
             "no r"},
            {"async function f() { let i = 0; let t = 0; while (i < 5) { let v = await "
             "Promise.resolve(i); t = t + v; "
             "i = i + 1; } r = t; } f()",
             "Number 10"},
            {"async function f() { for (let i = 0; i < 3; i++) { await p; add(i); } r = log; } f()",
             "String 012"},
        },
        prelude);
}

// A returned promise is adopted, so the handler gets 9, while a promise used as a rejection reason
// is passed on unopened, which `e == p` shows. The cycle case needs its `await 0`: after that
// suspension `q` holds the call's own promise, and the body returns it to itself. "Undefined" is
// not "no r": it proves that the handler ran.
TEST(Await, ResultsOfTheCall) {
    check(
        {
            {"async function f() { return 1; } q = f(); r = 'sync'; q.then(v => r = v)",
             "Number 1"},
            {"async function f() { } f().then(v => r = v)", "Undefined"},
            {"async function f() { return Promise.resolve(9); } f().then(v => r = v)", "Number 9"},
            {"async function f() { await Promise.reject('bad'); r = 'ran'; } f().catch(e => r = e)",
             "String bad"},
            {"async function f() { await Promise.reject(p); } f().catch(e => r = e == p)",
             "Bool true"},
            {"async function f() { nope(); } f().catch(e => r = e)", "String unknown nope"},
            {"async function f() { await p; nope(); } f().catch(e => r = e)",
             "String unknown nope"},
            {"async function f() { await nope; } f().catch(e => r = e)", "String unknown nope"},
            {"let q; async function f() { await 0; return q; } q = f(); q.catch(e => r = e)",
             "String Promise resolution cycle"},
            // Async functions as handlers.
            {"Promise.resolve(2).then(async v => (await p) * v).then(v => r = v)", "Number 6"},
        },
        prelude);
    // The call's promise is fulfilled at once when the body needs no await.
    AsyncPage page;
    // Uses run and not settle, so the job queue has not been run when the state is read. The
    // assert stops the test on a failed script, as state_of needs the global scope to exist.
    ASSERT_EQ(page.run("async function f() { return 1; } q = f(); a = f"), "ok");
    EXPECT_EQ(page.state_of("q"), "fulfilled Number 1");
}

// The refusal reaches the script as a rejection it can catch, and it comes when the statement is
// reached, not when `f` is called. In the case with the nested ordinary function `g`, the await
// fails inside `g`, and the error passes through the call `g()` into the promise of `f`.
TEST(Await, RefusedPositionsRejectTheCall) {
    const std::string message = "String unsupported await expression position";
    check(
        {
            {"function g(x) { return x; } async function f() { g(await p); } f().catch(e => r = e)",
             message},
            {"let a = 1; async function f() { r = a + await p; } f().catch(e => r = e)", message},
            {"async function f() { r = [await p]; } f().catch(e => r = e)", message},
            {"let x = 1; async function f() { x += await p; } f().catch(e => r = e)", message},
            {"let a = [1]; async function f() { r = a[await p]; } f().catch(e => r = e)", message},
            {"async function f() { r = 1 ? await p : 0; } f().catch(e => r = e)", message},
            {"async function f() { r = new Promise(await p); } f().catch(e => r = e)", message},
            {"async function f() { function g() { return await p; } r = g(); } f().catch(e => r = "
             "e)",
             message},
            // Statements before the refused one have taken effect.
            {"async function f() { add('a'); await p; add('b'); r = [await p]; } f().catch(e => r "
             "= e + ' ' + log)",
             message + " ab"},
        },
        prelude);
    // Outside an async function there is no call promise to reject, so the run itself ends with
    // the error, even for `let v = await p`, a position that an async body accepts.
    AsyncPage page;
    EXPECT_EQ(page.run("let p = Promise.resolve(1); let v = await p"),
              "error: unsupported await expression position");
    EXPECT_EQ(page.run("function f() { return await p; } f()"),
              "error: unsupported await expression position");
}

// Frames lead from the await outwards. `x = await p * 2 + 1` parses as ((await p) * 2) + 1, so
// product, sum and assignment give "Infix Infix Assign". In `await await p` the inner await is the
// one found and the outer one is a frame around it. An await inside a nested arrow function
// belongs to that function and gives "none".
TEST(Await, LocateReachesOnlyFirstEvaluatedPositions) {
    auto program = [](const std::string& source) {
        auto parsed = js::parse(source);
        EXPECT_TRUE(parsed) << source;
        const auto& block = *(*parsed)->get_if<Expr::Block>();
        return block.statements.at(0);
    };
    // (source, frame kinds innermost first) or "none".
    const std::vector<Case> cases = {
        {"await p", ""},
        {"let x = await p", "Let"},
        {"return (await p).y", "Member Return"},
        {"x = !(await await p)[k](1)", "Await Index Call Unary Assign"},
        {"x = a ? b : c", "none"},
        {"x = (await p) ? b : c", "If Assign"},
        {"import(await p)", "Import"},
        {"x = await p * 2 + 1", "Infix Infix Assign"},
        {"x += await p", "none"},
        {"o.x = await p", "none"},
        {"f(await p)", "none"},
        {"[await p]", "none"},
        {"async () => await p", "none"},
    };
    // Indexed by the alternative that Frame::data holds, so this order must match that variant's:
    // 0 is Await, 10 is Import. A change there needs the same change here, or the lookup picks a
    // wrong name or reads past the end.
    const char* names[] = {"Await", "Let",   "Return", "Member", "Index", "Call",
                           "Unary", "Infix", "Assign", "If",     "Import"};
    for (const Case& c : cases) {
        auto found = locate(program(c.script));
        std::string kinds;
        // A plain `await p` is found with no frames and leaves the text empty; the word "none"
        // keeps a failed search apart from that.
        if (!found) {
            kinds = "none";
        } else {
            for (const Frame& frame : found->frames) {
                if (!kinds.empty()) kinds += ' ';
                kinds += names[frame.data.index()];
            }
        }
        EXPECT_EQ(kinds, c.expected) << c.script;
    }
}

}  // namespace
}  // namespace tavnor::js::testing
