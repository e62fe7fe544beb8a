// The evaluator over every node kind: each script leaves its result in the global
// `r`, or ends with a message.
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

// Runs each script of a table in a page of its own and compares a text of the outcome with the
// expected one, then uses pages that live through several runs to show which state lasts. A
// finished script is judged by the kind and text of `r`, a failed one by its message after `error:
// `. The second test reads global names back across three runs, and the third looks straight into
// the engine's global scope. The tests share nothing, since each builds its own Page.
TEST(Eval, EveryNodeKind) {
    // Some rows pin rules that differ from a browser's. Strings compare as numbers: `'2' < '10'`
    // is 2 < 10, so true, while `'a' < 'b'` turns both sides into NaN and is false. A block makes
    // no scope of its own, so the inner `let a = 2` is what `r = a` reads afterwards, and `a++`
    // yields the new value, 2 from 1. `'héllo😀'.length` counts UTF-16 units, five for the letters
    // and two for the emoji, which makes 7.
    const std::vector<Case> cases = {
        // Literal, Ident, Let, assignment to an undeclared name
        {"r = 5", "Number 5"},
        {"x = 5; r = x", "Number 5"},
        {"r = y", "error: unknown y"},
        {"let a = 1; { let a = 2; } r = a", "Number 2"},
        {"let a = 1; let a = 3; r = a", "Number 3"},
        {"let u; r = u", "Undefined"},
        {"r = null", "Undefined"},
        // Array and Index
        {"r = [1, 2, 3][1]", "Number 2"},
        {"r = [1, 2].length", "Number 2"},
        {"r = [1, 2]['+1']", "Number 2"},
        {"r = [1][5]", "Undefined"},
        {"r = [1]['-0']", "Undefined"},
        {"r = [1]['+']", "Undefined"},
        {"r = [1][' 0']", "Undefined"},
        {"r = [7, [8, 9]][1][0]", "Number 8"},
        {"r = 'abc'['length']", "Number 3"},
        {"r = [1, 2]", "Array"},
        // Member
        {"r = 'héllo😀'.length", "Number 7"},
        {"r = undefined.x", "error: unknown field"},
        {"r = (5).x", "error: unknown field"},
        {"function f() {} r = f.x", "error: unknown field"},
        // Call and Function
        {"function f(a, b) { return b; } r = f(1)", "Undefined"},
        {"function f(a) { return a; } r = f(1, 2)", "Number 1"},
        {"r = 5()", "error: not callable"},
        {"f(); function f() {}", "error: unknown f"},
        {"function f() { return this; } r = f() == document", "Bool true"},
        {"function f(this) { return this; } r = f(4)", "Number 4"},
        {"r = this", "error: unknown this"},
        {"function mk() { let c = 0; return () => { c = c + 1; return c; }; } let k = mk(); k(); r "
         "= k()",
         "Number 2"},
        {"let f = x => x * 2; r = f(21)", "Number 42"},
        {"function f() { let q = 1; } f(); r = q", "error: unknown q"},
        {"function f() { q = 1; } f(); r = q", "Number 1"},
        {"function f() {} r = f == f", "Bool true"},
        {"function mk() { return function () {}; } r = mk() == mk()", "Bool false"},
        {"r = Promise()", "error: Promise constructor requires new"},
        {"r = fetch()", "error: fetch requires one URL string"},
        // Infix: arithmetic, concatenation, comparison, equality
        {"r = '1' + 2", "String 12"},
        {"r = '3' - 1", "Number 2"},
        {"r = true + 1", "Number 2"},
        {"r = undefined + 1", "Number 1"},
        {"r = '' * 1", "Number NaN"},
        {"r = '' + undefined", "String null"},
        {"r = '' + (0.1 + 0.2)", "String 0.30000000000000004"},
        {"r = '' + 1 / 0", "String inf"},
        {"r = '' + -1 / 0", "String -inf"},
        {"r = '' + -0", "String -0"},
        {"r = '' + 1000000000000000000000", "String 1000000000000000000000"},
        {"r = '' + [1]", "String [object Object]"},
        {"r = '' + true", "String true"},
        {"r = 0 - 5 % 3", "Number -2"},
        {"r = -5 % 3", "Number -2"},
        {"r = 5.5 % 2", "Number 1.5"},
        {"r = 7 / 2", "Number 3.5"},
        {"r = 0 / 0", "Number NaN"},
        {"r = null == undefined", "Bool true"},
        {"r = null === undefined", "Bool true"},
        {"r = 1 == '1'", "Bool false"},
        {"let n = 0 / 0; r = n == n", "Bool false"},
        {"let n = 0 / 0; r = n != n", "Bool true"},
        {"r = 'a' == 'a'", "Bool true"},
        {"r = 'a' !== 'b'", "Bool true"},
        {"r = document === document", "Bool true"},
        {"r = document.style == document.style", "Bool false"},
        {"let a = [1]; r = a == a", "Bool true"},
        {"r = [1] == [1]", "Bool false"},
        {"r = 'a' < 'b'", "Bool false"},
        {"r = '2' < '10'", "Bool true"},
        {"r = 2 >= 2", "Bool true"},
        {"r = 3 <= 2", "Bool false"},
        {"r = 1 > undefined", "Bool true"},
        // Logical operators return an operand
        {"r = 0 || 'a'", "String a"},
        {"r = 1 && 0", "Number 0"},
        {"r = '' && unknownname", "String "},
        {"r = 1 || unknownname", "Number 1"},
        // Unary
        {"r = -'3'", "Number -3"},
        {"r = +true", "Number 1"},
        {"r = !0", "Bool true"},
        {"r = !'x'", "Bool false"},
        {"r = +'abc'", "Number NaN"},
        {"r = +' 1'", "Number NaN"},
        {"r = +'1.5'", "Number 1.5"},
        {"r = +'-Infinity'", "Number -inf"},
        // Assignment forms
        {"let a = 1; a += 2; r = a", "Number 3"},
        {"let a = 's'; a += 2; r = a", "String s2"},
        {"let a = 5; a -= 2; r = a", "Number 3"},
        {"let a = 1; r = a++", "Number 2"},
        {"let a = 1; a--; r = a", "Number 0"},
        {"let a; r = a = 4", "Number 4"},
        {"zz += 1", "error: unknown zz"},
        {"1 = 2", "error: assignment"},
        // If, conditional, While, for, Block, Return
        {"if (0) r = 1; else r = 2", "Number 2"},
        {"if ('') r = 1;", "no r"},
        {"r = 1 ? 'y' : 'n'", "String y"},
        {"let s = 0; for (let i = 0; i < 5; i++) s += i; r = s", "Number 10"},
        {"let i = 0; while (i < 3) i = i + 1; r = i", "Number 3"},
        {"function f() { while (true) { return 4; } } r = f()", "Number 4"},
        {"function f() { { { return 'deep'; } } r = 'no'; } r = f()", "String deep"},
        {"function f() { return; } r = f()", "Undefined"},
        {"r = 1; return; r = 2", "Number 1"},
        // Await outside an async function; async bodies run up to their first await
        {"await 1", "error: unsupported await expression position"},
        {"async function f() { x = 1; await 2; x = 3; } r = f(); r = x", "Number 1"},
        {"async function f() { return nothing; } r = f()", "Promise"},
        {"let g = async () => 1; r = g()", "Promise"},
        // Parse errors come back unchanged
        {"let x = ;", "error: unsupported expression"},
        {"(", "error: unexpected end"},
    };
    for (const auto& c : cases) {
        // A new page for each row keeps globals from leaking between rows. `if ('') r = 1;`
        // expects `no r`, and `r = y` expects an unknown name; a binding left by an earlier row
        // could turn either result around.
        Page page;
        // The script is added to the message because the rows have no names, and EXPECT lets the
        // remaining rows run after a mismatch.
        EXPECT_EQ(page.result(c.script), c.expected) << c.script;
    }
}

// A failed run is not rolled back: what it assigned before the failing call stays, and a function
// declared by one script can be called from the next.
TEST(Eval, GlobalsPersistBetweenScriptsAndAFailedRunKeepsItsEffects) {
    Page page;
    EXPECT_EQ(page.run("let count = 1; function bump() { count = count + 1; }"), "ok");
    // The order matters here. `bump()` and the assignment finish before `missing()` fails, so both
    // effects must outlive the error.
    EXPECT_EQ(page.run("bump(); partial = 1; missing();"), "error: unknown missing");
    // `bump()` took count from 1 to 2 and partial is 1, so the sum is 3; undoing the failed run
    // would leave `partial` unknown.
    EXPECT_EQ(page.result("r = count + partial"), "Number 3");
}

TEST(Eval, ReferrerIsTheScriptsAndPutBackAfterTheRun) {
    Page page;
    // A top-level `let` binds in the global scope, which is why the test can find `f` in
    // `scopes[0]` below.
    ASSERT_TRUE(page.engine.run_with_referrer(page.document, "let f = function () {};",
                                              "https://a.test/x.js"));
    const Value* f = page.engine.scopes[0].vars.find("f");
    ASSERT_NE(f, nullptr);
    // The function keeps the referrer of the script that made it, even after that script has
    // ended. This must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_TRUE(f->get_if<Value::Function>()->referrer);
    EXPECT_EQ(*f->get_if<Value::Function>()->referrer, "https://a.test/x.js");
    // The global scope outlives the run, so its own referrer has to be empty again; the function's
    // copy above is the one that stays.
    EXPECT_EQ(page.engine.scopes[0].referrer, nullptr);
}

}  // namespace
}  // namespace tavnor::js::testing
