// The source printer: a printed tree parses back to the same tree. The cases are the
// shapes where grouping or statement boundaries could change on the way back.
#include "js/syntax_print.h"

#include <gtest/gtest.h>

#include "syntax_support.h"

namespace tavnor::js {
namespace {

// Parses a source, prints its tree, parses the printed text and requires the same dump, then
// prints the second tree and requires the same text. The parameter is an owning string because two
// of the cases are built at run time.
class PrintCase : public ::testing::TestWithParam<std::string> {};

TEST_P(PrintCase, ReparsesToTheSameTree) {
    auto program = parse(GetParam());
    ASSERT_TRUE(program.has_value()) << program.error();
    // Kept for the comparisons below and shown when one fails, since the fault may lie in the
    // printed text and not in the source.
    std::string printed = print_program(**program);
    auto again = parse(printed);
    ASSERT_TRUE(again.has_value()) << again.error() << "\n" << printed;
    EXPECT_EQ(dump(**again), dump(**program)) << printed;
    // Printing is stable: the reprint of the reparse is the same text.
    EXPECT_EQ(print_program(**again), printed);
}

// Pairs such as "a - (b - c)" and "(a - b) - c" differ only in grouping, so lost parentheses
// change the tree. "(let)" and "(if) + 1" use keywords as names, which without parentheses would
// start a statement. The literals with 400 zeros, 1e400 and 1e-401, lie outside the range of a
// double at either end.
INSTANTIATE_TEST_SUITE_P(
    Printer, PrintCase,
    ::testing::Values(
        "let x; var y = 1; const z = 'q'", "function f(a, b) { return a + b; }",
        "async function g() { await h(); }", "a = b = c", "(a = b) = c", "a - (b - c)",
        "(a - b) - c", "(a || b) && c", "a || b && c", "c ? x : y", "(c ? x : y) ? 1 : 2",
        "c ? (x ? 1 : 2) : 3", "x = c ? 1 : 2", "(x = 1) + 2", "-(a + b)", "- -a", "+ +a", "-(-a)",
        "!(!a)", "-a.b", "(-a).b", "await (a + 1)", "(await a).b", "(1).x", "(1.5).x", "1 + 2.25",
        "f(x => x, y => { return y; })", "(x => x)(1)", "a = x => x", "-(x => x)", "a + (b => b)",
        "(async x => x)()", "async () => {}", "(function () {})()", "(function () {}).call(a)",
        "(async function () {})()", "new X(1).y", "import('m').then(f)", "[1, [2, [3]], f()]",
        "a[b][c](d)", "'a\"b\\\\c\\n\\t\\r'", "`${x}`", "x++; y--", "if (a) if (b) x; else y",
        "if (a) { if (b) x } else y", "a ? (b ? x : undefined) : y",
        "if (a) while (b) if (c) x; else y", "a ? b : c ? d : e", "for (;;) {}",
        "for (let i = 0; i < n; i++) { f(i); }", "for (i = 0; ; ) g()",
        "for (function f() {}; ; ) x", "for ({} x;) y", "{ a; { while (b) { c } } }", "(let)",
        "(if) + 1", "(else)", "(for).x", "let if = 1; (if).x", "return", "return a ? b : c",
        "x = 99999999999999999999", std::string("x = 1") + std::string(400, '0'),
        "x = 0." + std::string(400, '0') + "1", "a.b.c.d.e", "true; false; null; undefined",
        "(a, b) => a", "f()()()", "!f()", "a == b != c", "(a == b) == c"));

}  // namespace
}  // namespace tavnor::js
