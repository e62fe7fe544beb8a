// Every budget at its edge: the last allowed amount runs, one more ends the run with
// the limit's message, and the engine and its page keep working afterwards.
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

TEST(Limits, StepBudgetEndsALoopAndTheNextRunHasAFreshOne) {
    Page page;
    EXPECT_EQ(page.run("while (true) {}"), "error: execution limit");
    EXPECT_EQ(page.engine.steps, 0u);
    EXPECT_EQ(page.result("r = 'still usable'"), "String still usable");
    EXPECT_EQ(page.run("document.body.textContent = 'after';"), "ok");
}

TEST(Limits, StepsAreCountedOnePerEvaluation) {
    // Block + Let + Literal = 3 steps; the budget is 250000.
    Page page;
    ASSERT_EQ(page.run("let a = 1"), "ok");
    EXPECT_EQ(page.engine.steps, 250'000u - 3);
    // The program Block, the Let with its literal, the While; per turn the condition
    // (Infix, Ident, Literal) and the body (Block, Infix, Ident read, Literal); then
    // the last condition.
    auto spent = [](const std::string& source) {
        Page p;
        p.run(source);
        return 250'000u - p.engine.steps;
    };
    EXPECT_EQ(spent("let i = 0; while (i < 10) { i++; }"), 1u + 2 + 1 + 7 * 10 + 3);
    // So 35713 turns take 1 + 2 + 1 + 7 * 35713 + 3 = 249998 steps and fit; one turn
    // more does not.
    EXPECT_EQ(spent("let i = 0; while (i < 35713) { i++; }"), 249'998u);
    Page over;
    EXPECT_EQ(over.run("let i = 0; while (i < 35714) { i++; }"), "error: execution limit");
    EXPECT_EQ(over.result("r = i"), "Number 35713");
}

TEST(Limits, DepthLimitStopsRecursionWithoutOverflowingTheStack) {
    const std::string f = "function f(n) { if (n == 0) return 0; return f(n - 1); } ";
    Page page;
    EXPECT_EQ(page.result(f + "r = f(11)"), "Number 0");
    EXPECT_EQ(page.result(f + "r = f(12)"), "error: call depth");
    EXPECT_EQ(page.result("function g() { return g(); } r = g()"), "error: call depth");
    // The deepest blocks the parser accepts stay within the evaluation depth.
    std::string nested(29, '{');
    nested += "r = 1";
    nested.append(29, '}');
    EXPECT_EQ(page.result(nested), "Number 1");
}

TEST(Limits, ScopeArenaHoldsExactly4096Scopes) {
    Page page;
    // The global scope plus 4095 calls.
    EXPECT_EQ(page.run("function f() {} let i = 0; while (i < 4095) { f(); i = i + 1; }"), "ok");
    EXPECT_EQ(page.engine.scopes_made, 4096u);
    EXPECT_EQ(page.run("f()"), "error: scope limit");
    EXPECT_EQ(page.result("r = 'no call needed'"), "String no call needed");
}

TEST(Limits, MemoryChargesEndStringBuilding) {
    Page single;
    // 32768 + 32768 is one charge of 65536 bytes: allowed; doubling again is not.
    EXPECT_EQ(single.run("let s = 'x'; let n = 0; while (n < 15) { s = s + s; n++; }"), "ok");
    EXPECT_EQ(single.run("let t = s + s;"), "ok");
    EXPECT_EQ(single.run("let u = t + 'x';"), "error: memory limit");

    Page total;
    EXPECT_EQ(total.run("let s = 'x'; let n = 0; while (n < 12) { s = s + s; n++; } "
                        "while (true) { let t = s + s; }"),
              "error: memory limit");
    EXPECT_LE(total.engine.memory_used, 4'194'304u);
    EXPECT_GT(total.engine.memory_used, 4'194'304u - 8192 - 64);
    EXPECT_EQ(total.run("let u = s + s;"), "error: memory limit");
    EXPECT_EQ(total.result("r = 1 + 1"), "Number 2");
}

TEST(Limits, SourceLimitsPerScriptAndPerEngine) {
    Page page;
    const std::string exact = "//" + std::string(131'070, 'x');
    EXPECT_EQ(page.run(exact), "ok");
    EXPECT_EQ(page.run(exact + "x"), "error: source limit");
    EXPECT_EQ(page.engine.source_bytes, 131'072u);
    EXPECT_EQ(page.run(exact), "ok");
    EXPECT_EQ(page.run(exact), "ok");
    EXPECT_EQ(page.run(exact), "ok");
    EXPECT_EQ(page.engine.source_bytes, 524'288u);
    EXPECT_EQ(page.run(";"), "error: source limit");
    // A script that fails to parse still counts.
    Page parse;
    EXPECT_EQ(parse.run("(("), "error: unexpected end");
    EXPECT_EQ(parse.engine.source_bytes, 2u);
}

}  // namespace
}  // namespace tavnor::js::testing
