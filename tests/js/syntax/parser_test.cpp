// The script parser: every construct and node kind, grouping, the for desugaring, arrows
// and async forms, every error text, and the depth, chain and array limits at their edges.
#include <gtest/gtest.h>

#include "syntax_support.h"

namespace tavnor::js {
namespace {

using testing::parsed;
using testing::repeat;

// Runs source text through the parser and compares the result, flattened to one line, with a
// literal: a bracketed tree on success, "#failed " and the message on an error. The three tables
// feed ParseCase, which makes a separate test of each row. The tests after them build long inputs
// with repeat to stand on both sides of the depth, chain, array and token limits. The last ones
// call parse, Parser and nil directly and look at nodes or single steps. The tests share no state,
// so their order does not matter.
struct Case {
    // A view, not a copy: gtest keeps the rows and runs them later, so the text must live as long
    // as the program does, as a string literal does.
    std::string_view source;
    // Children stand in brackets after their parent, siblings are split by ", ". The outermost
    // Block is the program itself, so "{}" gives Block[Block] and an empty source a bare Block.
    std::string_view expected;
};

class ParseCase : public ::testing::TestWithParam<Case> {};

// The generated test name carries only the row's index, so the source is added to the failure
// message to tell which row broke.
TEST_P(ParseCase, Tree) {
    EXPECT_EQ(parsed(GetParam().source), GetParam().expected) << GetParam().source;
}

// Parts left out of a statement still get a node: a bare return, a let without a value and a
// missing else each hold Literal undefined, while stray semicolons leave nothing. In a for loop an
// absent condition becomes Literal true, and an absent init or update Literal undefined, so the
// desugared shape stays the same. A function declaration is a Let that holds a Function.
// Statements need no separator: "return 1 2" is a Return followed by a second statement, Literal
// 2.
INSTANTIATE_TEST_SUITE_P(
    Statements, ParseCase,
    ::testing::Values(
        Case{"", "Block"}, Case{";;;", "Block"}, Case{"{}", "Block[Block]"},
        Case{"let x", "Block[Let x[Literal undefined]]"},
        Case{"var a = 1; const b = 'x'", "Block[Let a[Literal 1], Let b[Literal \"x\"]]"},
        Case{"let if = 1", "Block[Let if[Literal 1]]"},
        Case{"let x = 1, y = 2", "#failed unsupported expression"},
        Case{"let", "#failed unexpected end"}, Case{"let 1", "#failed identifier"},
        Case{"function f(a, b) { return a; }",
             "Block[Let f[Function (a, b)[Block[Return[Ident a]]]]]"},
        Case{"function f() {};;", "Block[Let f[Function ()[Block]]]"},
        Case{"async function f(a) { await a; }",
             "Block[Let f[Function async (a)[Block[Await[Ident a]]]]]"},
        Case{"function (a) {}", "#failed identifier"},
        Case{"function f(a,) {}", "#failed identifier"},
        Case{"function f(a b) {}", "#failed expected ,"},
        Case{"function f() x", "#failed expected {"}, Case{"function f {}", "#failed expected ("},
        Case{"function f() {", "#failed expected }"},
        Case{"return", "Block[Return[Literal undefined]]"},
        Case{"return;", "Block[Return[Literal undefined]]"},
        Case{"{ return }", "Block[Block[Return[Literal undefined]]]"},
        Case{"return 1 2", "Block[Return[Literal 1], Literal 2]"},
        Case{"if (a) b; else c;", "Block[If[Ident a, Ident b, Ident c]]"},
        Case{"if (a) b", "Block[If[Ident a, Ident b, Literal undefined]]"},
        Case{"if (a) if (b) x; else y",
             "Block[If[Ident a, If[Ident b, Ident x, Ident y], Literal undefined]]"},
        Case{"if a", "#failed expected ("}, Case{"if (a b", "#failed expected )"},
        Case{"if (a)", "#failed unexpected end"},
        Case{"while (a) { b }", "Block[While[Ident a, Block[Ident b]]]"},
        Case{"while a", "#failed expected ("}, Case{"{", "#failed expected }"},
        Case{"{ a", "#failed expected }"}, Case{"}", "#failed unsupported expression"},
        // for loops become Block[init, While(condition, Block[body, update])].
        Case{"for (;;) x;",
             "Block[Block[Literal undefined, While[Literal true, Block[Ident x, Literal "
             "undefined]]]]"},
        Case{"for (let i = 0; i < 3; i++) f(i);",
             "Block[Block[Let i[Literal 0], While[Infix <[Ident i, Literal 3], Block[Call[Ident f, "
             "Ident i], "
             "Infix +=[Ident i, Literal 1]]]]]"},
        Case{"for (i = 0; ; ) {}",
             "Block[Block[Infix =[Ident i, Literal 0], While[Literal true, Block[Block, Literal "
             "undefined]]]]"},
        Case{"for x", "#failed expected ("}, Case{"for", "#failed expected ("},
        Case{"for (;; x", "#failed expected )"}, Case{"for (; x )", "#failed expected ;"},
        Case{"for (;;", "#failed unexpected end"}));

// Binary operators group to the left, assignments to the right: 1 - 2 - 3 is (1 - 2) - 3, but a =
// b = 1 is a = (b = 1). The two branches of a conditional differ. The middle one takes neither an
// assignment nor another conditional without parentheses, so "a ? b ? 1 : 2 : 3" stops at the
// second ? with "expected :", while the last one takes both. x++ has no node of its own and
// becomes x += 1. Number text ends before an exponent, so 1e3 is two statements, 1 and e3.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ParseCase,
    ::testing::Values(
        Case{"true; false; null; undefined",
             "Block[Literal true, Literal false, Literal undefined, Literal undefined]"},
        Case{"'a' + 1.5", "Block[Infix +[Literal \"a\", Literal 1.5]]"},
        Case{"1.", "Block[Literal 1]"}, Case{"99999999999999999999", "Block[Literal 1e+20]"},
        Case{"1e3", "Block[Literal 1, Ident e3]"}, Case{"`${x}`", "Block[Literal \"${x}\"]"},
        Case{"'\\q'", "Block[Literal \"q\"]"},
        Case{"время = 1", "Block[Infix =[Ident время, Literal 1]]"},
        Case{"a = b = 1", "Block[Infix =[Ident a, Infix =[Ident b, Literal 1]]]"},
        Case{"a += b -= 1", "Block[Infix +=[Ident a, Infix -=[Ident b, Literal 1]]]"},
        Case{"1 - 2 - 3", "Block[Infix -[Infix -[Literal 1, Literal 2], Literal 3]]"},
        Case{"a || b && c", "Block[Infix ||[Ident a, Infix &&[Ident b, Ident c]]]"},
        Case{"a && b || c", "Block[Infix ||[Infix &&[Ident a, Ident b], Ident c]]"},
        Case{"a == b != c === d !== e",
             "Block[Infix !==[Infix ===[Infix !=[Infix ==[Ident a, Ident b], Ident c], Ident d], "
             "Ident e]]"},
        Case{"a < b + c * d",
             "Block[Infix <[Ident a, Infix +[Ident b, Infix *[Ident c, Ident d]]]]"},
        Case{"a * b / c % d >= e <= f > g",
             "Block[Infix >[Infix <=[Infix >=[Infix %[Infix /[Infix *[Ident a, Ident b], Ident c], "
             "Ident d], Ident e], "
             "Ident f], Ident g]]"},
        Case{"c ? x = 1 : 2", "#failed expected :"},
        Case{"c ? 1 : x = 2", "Block[If[Ident c, Literal 1, Infix =[Ident x, Literal 2]]]"},
        Case{"a ? b ? 1 : 2 : 3", "#failed expected :"},
        Case{"a ? (b ? 1 : 2) : c ? 3 : 4",
             "Block[If[Ident a, If[Ident b, Literal 1, Literal 2], If[Ident c, Literal 3, Literal "
             "4]]]"},
        Case{"x = a || b ? 1 : 2",
             "Block[Infix =[Ident x, If[Infix ||[Ident a, Ident b], Literal 1, Literal 2]]]"},
        Case{"a ? b", "#failed expected :"}, Case{"x++", "Block[Infix +=[Ident x, Literal 1]]"},
        Case{"x--", "Block[Infix -=[Ident x, Literal 1]]"},
        Case{"++x", "#failed unsupported expression"},
        Case{"-a.b", "Block[Unary -[Member b[Ident a]]]"},
        Case{"!f()", "Block[Unary ![Call[Ident f]]]"},
        Case{"- -a + +b", "Block[Infix +[Unary -[Unary -[Ident a]], Unary +[Ident b]]]"},
        Case{"await x + 1", "Block[Infix +[Await[Ident x], Literal 1]]"},
        Case{"await p.then(f)", "Block[Await[Call[Member then[Ident p], Ident f]]]"},
        Case{"f(a, b)(c)", "Block[Call[Call[Ident f, Ident a, Ident b], Ident c]]"},
        Case{"f()", "Block[Call[Ident f]]"}, Case{"f(a,)", "#failed unsupported expression"},
        Case{"f(a b)", "#failed expected ,"}, Case{"f(", "#failed unexpected end"},
        Case{"f(a", "#failed expected ,"},
        Case{"a.b[c].d", "Block[Member d[Index[Member b[Ident a], Ident c]]]"},
        Case{"a[1", "#failed expected ]"}, Case{"a.1", "#failed identifier"},
        Case{"a.", "#failed unexpected end"},
        Case{"a.if.return", "Block[Member return[Member if[Ident a]]]"},
        Case{"[1, 2, ]", "Block[Array[Literal 1, Literal 2]]"}, Case{"[]", "Block[Array]"},
        Case{"[[1], [f(x)]]", "Block[Array[Array[Literal 1], Array[Call[Ident f, Ident x]]]]"},
        Case{"[,1]", "#failed unsupported expression"}, Case{"[1 2]", "#failed expected ,"},
        Case{"[1", "#failed expected ,"}, Case{"[", "#failed unexpected end"},
        Case{"new Name(1, 2)", "Block[New[Ident Name, Literal 1, Literal 2]]"},
        Case{"new X().y", "Block[Member y[New[Ident X]]]"}, Case{"new a.b()", "#failed expected ("},
        Case{"new X", "#failed expected ("}, Case{"new 1()", "#failed identifier"},
        Case{"import('./m.js').then(f)",
             "Block[Call[Member then[Import[Literal \"./m.js\"]], Ident f]]"},
        Case{"import x", "#failed expected ("}, Case{"import(x", "#failed expected )"},
        Case{"(function (a) {})", "Block[Function (a)[Block]]"},
        Case{"x = function f() {}", "#failed expected ("},
        Case{"(function () {})()", "Block[Call[Function ()[Block]]]"},
        Case{"f(function () { return 1 }, 2)",
             "Block[Call[Ident f, Function ()[Block[Return[Literal 1]]], Literal 2]]"},
        Case{"(a)", "Block[Ident a]"}, Case{"((a))", "Block[Ident a]"},
        Case{"(1 + 2) * 3", "Block[Infix *[Infix +[Literal 1, Literal 2], Literal 3]]"},
        Case{")", "#failed unsupported expression"}, Case{".5", "#failed unsupported expression"},
        Case{"#", "#failed unsupported expression"}, Case{"-", "#failed unexpected end"},
        Case{"a = ", "#failed unexpected end"}, Case{"x١", "#failed unsupported expression"},
        Case{"€", "#failed unsupported expression"},
        Case{"a \xFF", "#failed unsupported expression"},
        Case{"'a\xFF'", "Block[Literal \"a\\xFF\"]"}));

// An arrow with an expression body wraps it in Return, one with braces holds the Block itself.
// What follows depends on the form: in "x => x (1)" the call belongs to the body, in "async () =>
// {} (1)" it applies to the arrow, and after "async function f() {}" the (1) is a new statement,
// since the declaration has ended. A list such as (a, b) is a parameter list only when => follows.
// Otherwise it is read as one grouped expression and fails at the comma.
INSTANTIATE_TEST_SUITE_P(
    Functions, ParseCase,
    ::testing::Values(
        Case{"x => x * 2", "Block[Function (x)[Return[Infix *[Ident x, Literal 2]]]]"},
        Case{"(a, b) => a", "Block[Function (a, b)[Return[Ident a]]]"},
        Case{"() => {}", "Block[Function ()[Block]]"}, Case{"(a, b)", "#failed expected )"},
        Case{"(a,) => 1", "#failed expected )"}, Case{"(1) => 1", "#failed unsupported expression"},
        Case{"x => y => x + y",
             "Block[Function (x)[Return[Function (y)[Return[Infix +[Ident x, Ident y]]]]]]"},
        // An arrow's body takes the rest of the expression: no operator loop after it.
        Case{"x => x (1)", "Block[Function (x)[Return[Call[Ident x, Literal 1]]]]"},
        Case{"f(x => x, 1)", "Block[Call[Ident f, Function (x)[Return[Ident x]], Literal 1]]"},
        Case{"a = x => x", "Block[Infix =[Ident a, Function (x)[Return[Ident x]]]]"},
        Case{"async x => x", "Block[Function async (x)[Return[Ident x]]]"},
        Case{"async (a, b) => {}", "Block[Function async (a, b)[Block]]"},
        Case{"async () => {} (1)", "Block[Call[Function async ()[Block], Literal 1]]"},
        Case{"async function (a) {}", "Block[Function async (a)[Block]]"},
        Case{"async function f() {} (1)", "Block[Let f[Function async ()[Block]], Literal 1]"},
        Case{"async(x)", "#failed expected =>"}, Case{"async + 1", "#failed identifier"},
        Case{"async", "#failed unexpected end"}, Case{"async x", "#failed expected =>"},
        Case{"async function 1", "#failed expected ("},
        Case{"let async = 1", "Block[Let async[Literal 1]]"},
        Case{"x => ", "#failed unexpected end"}));

// Tokens-limited and depth-limited inputs at their edges.
TEST(Parser, NestingLimitOfBlocks) {
    // The outermost braces are statement level 1, so 32 pairs reach level 32, the deepest one
    // accepted. Twelve characters cover "Block[" twice, enough to tell a tree from a failure.
    EXPECT_EQ(parsed(repeat("{", 32) + repeat("}", 32)).substr(0, 12), "Block[Block[");
    EXPECT_EQ(parsed(repeat("{", 33) + repeat("}", 33)), "#failed nesting limit");
    // A function declaration's body is two statement levels below it.
    EXPECT_NE(parsed(repeat("function f() {", 16) + repeat("}", 16)).substr(0, 7), "#failed");
    // The declarations sit at levels 1, 3, 5 and so on. The 16th is at 31 and fits, the 17th would
    // be at 33.
    EXPECT_EQ(parsed(repeat("function f() {", 17) + repeat("}", 17)), "#failed nesting limit");
    // The 32nd block is accepted when empty, but a statement inside it is at level 33. This keeps
    // the limit tied to statements, not to braces.
    EXPECT_EQ(parsed(repeat("{", 32) + "x" + repeat("}", 32)), "#failed nesting limit");
    // A statement's expression is one level below it, so nested ifs reach the expression
    // limit first: the 31st if's branch is a statement at 32 with its expression at 33.
    EXPECT_NE(parsed(repeat("if (a) ", 30) + "x").substr(0, 7), "#failed");
    EXPECT_EQ(parsed(repeat("if (a) ", 31) + "x"), "#failed expression limit");
}

TEST(Parser, ExpressionLimitOfParentheses) {
    // The statement is level 1 and its expression starts at 2, so 30 parentheses put x at level 32
    // and 31 put it at 33. The parentheses cost depth here although they leave no node in the
    // tree.
    EXPECT_EQ(parsed(repeat("(", 30) + "x" + repeat(")", 30)), "Block[Ident x]");
    EXPECT_EQ(parsed(repeat("(", 31) + "x" + repeat(")", 31)), "#failed expression limit");
    // Each prefix operator costs one level, as a parenthesis does. The 15 characters end just
    // inside the second Unary.
    EXPECT_EQ(parsed(repeat("!", 30) + "x").substr(0, 15), "Block[Unary ![U");
    EXPECT_EQ(parsed(repeat("!", 31) + "x"), "#failed expression limit");
    // An arrow's body is one level below the arrow, so a chain of arrows meets the same edge as
    // parentheses.
    EXPECT_NE(parsed(repeat("x => ", 30) + "x").substr(0, 7), "#failed");
    EXPECT_EQ(parsed(repeat("x => ", 31) + "x"), "#failed expression limit");
    // The innermost empty array parses no element, so one more level fits.
    EXPECT_EQ(parsed(repeat("[", 31) + repeat("]", 31)).substr(0, 12), "Block[Array[");
    // The outermost array is at level 2, the 31st at 32 and the 32nd at 33, where it fails even
    // though it is empty.
    EXPECT_EQ(parsed(repeat("[", 32) + repeat("]", 32)), "#failed expression limit");
}

TEST(Parser, HostileNestingEndsWithTheLimitMessage) {
    // These 8192 tokens are just within the token limit, so the parser does start and has to stop
    // by depth long before the input ends.
    EXPECT_EQ(parsed(std::string(8192, '(')), "#failed expression limit");
    // One more token changes the message: the token limit is reported ahead of the depth error
    // that the same input would also cause.
    EXPECT_EQ(parsed(std::string(8193, '(')), "#failed token limit");
    // Each round is two tokens, x and =>, so 4000 rounds and the last x make 8001 tokens, under
    // the limit of 8192. The 10000 rounds below make 20001.
    EXPECT_EQ(parsed(repeat("x=>", 4000) + "x"), "#failed expression limit");
    EXPECT_EQ(parsed(repeat("x=>", 10000) + "x"), "#failed token limit");
    EXPECT_EQ(parsed(std::string(8192, '{')), "#failed nesting limit");
    EXPECT_EQ(parsed(std::string(8192, '[')), "#failed expression limit");
    EXPECT_EQ(parsed(std::string(8192, '!')), "#failed expression limit");
    EXPECT_EQ(parsed(std::string(8192, '-')), "#failed unsupported expression");  // `--` tokens
    // Two tokens a round, 8192 in all. Each argument is parsed inside the call before it, so depth
    // runs out, not the chain count.
    EXPECT_EQ(parsed(repeat("f(", 4096)), "#failed expression limit");
    // The last branch of a conditional holds the next conditional, so a flat looking chain nests
    // as deep as parentheses would.
    EXPECT_EQ(parsed(repeat("a?b:", 2048)), "#failed expression limit");
    EXPECT_EQ(parsed(repeat("if(a)", 1638)), "#failed expression limit");
}

TEST(Parser, ChainLimitCountsApplicationsOfOneLoop) {
    // Each postfix or binary step taken by one loop counts as an application: 31 pass and the 32nd
    // fails, whatever its kind.
    EXPECT_NE(parsed(std::string("a") + repeat(".b", 31)).substr(0, 7), "#failed");
    EXPECT_EQ(parsed(std::string("a") + repeat(".b", 32)), "#failed chain limit");
    EXPECT_NE(parsed(std::string("1") + repeat("+1", 31)).substr(0, 7), "#failed");
    EXPECT_EQ(parsed(std::string("1") + repeat("+1", 32)), "#failed chain limit");
    EXPECT_EQ(parsed(std::string("f") + repeat("()", 32)), "#failed chain limit");
    EXPECT_EQ(parsed(std::string("x") + repeat("++", 32)), "#failed chain limit");
    // Member accesses and binary operators share the count: 31 accesses and one + make 32.
    EXPECT_EQ(parsed(std::string("a") + repeat(".b", 31) + " + c"), "#failed chain limit");
    // Right-hand sides and arguments have loops of their own.
    EXPECT_NE(parsed(std::string("a") + repeat(".b", 30) + " + c" + repeat(".d", 31)).substr(0, 7),
              "#failed");
    // The argument uses 31 applications in its own loop. The outer loop counts the call and 30
    // accesses, again 31, so both stay within the limit.
    EXPECT_NE(parsed(std::string("f(a") + repeat(".b", 31) + ")" + repeat(".c", 30)).substr(0, 7),
              "#failed");
    // The 32nd application's error comes first if it has one.
    EXPECT_EQ(parsed(std::string("a") + repeat(".b", 31) + ".1"), "#failed identifier");
}

TEST(Parser, ArrayLimitAtItsEdge) {
    // Makes 256 elements, 255 with a comma and one without, the most an array may hold.
    std::string elements = repeat("1,", 255) + "1";
    EXPECT_NE(parsed("[" + elements + "]").substr(0, 7), "#failed");
    // A trailing comma adds no element, so the count stays at 256. With a 1 after that comma it is
    // 257 and fails.
    EXPECT_NE(parsed("[" + elements + ",]").substr(0, 7), "#failed");
    EXPECT_EQ(parsed("[" + elements + ",1]"), "#failed array limit");
}

TEST(Parser, TokenLimitAtItsEdge) {
    // Each round is two tokens, x and the semicolon, so the input fills the limit exactly. This
    // relies on token_limit being even.
    std::string exact = repeat("x;", token_limit / 2);
    auto program = parse(exact);
    ASSERT_TRUE(program.has_value());
    // Semicolons end statements without adding any, so there is one statement per round.
    EXPECT_EQ((*program)->get_if<Expr::Block>()->statements.size(), token_limit / 2);
    // Even a lone newline at the end takes a full input over the limit.
    EXPECT_EQ(parsed(exact + "\n"), "#failed token limit");
}

TEST(Parser, LongIdentifierIsOneNode) {
    // About a million bytes, yet a single token: the limit counts tokens, not characters.
    std::string name(1 << 20, 'n');
    auto program = parse(name);
    ASSERT_TRUE(program.has_value());
    const auto& statements = (*program)->get_if<Expr::Block>()->statements;
    // The size and kind are asserted, not just expected, because the next lines index the list and
    // dereference get_if.
    ASSERT_EQ(statements.size(), 1u);
    ASSERT_TRUE(statements[0]->is<Expr::Ident>());
    EXPECT_EQ(statements[0]->get_if<Expr::Ident>()->name.size(), name.size());
}

TEST(Parser, PrimitivesAtTheEndOfInput) {
    // The parser is given its token list directly, without the lexer. The calls share its
    // position, so their order matters.
    Parser parser({"a"});
    // With a token left, empty text does not match and consumes nothing, which is why "a" can
    // still be eaten next.
    EXPECT_FALSE(parser.eat(""));
    EXPECT_TRUE(parser.eat("a"));
    EXPECT_TRUE(parser.eat(""));  // only the empty text matches at the end
    // Past the last token need still names the text it wanted, while take and name report the end
    // of input.
    EXPECT_EQ(parser.need(")").error(), "expected )");
    EXPECT_EQ(parser.take().error(), "unexpected end");
    EXPECT_EQ(parser.name().error(), "unexpected end");
    Parser other({"1"});
    EXPECT_EQ(other.name().error(), "identifier");
}

TEST(Parser, NilIsAFreshUndefinedLiteral) {
    // Both nodes are alive when compared, so different addresses prove that nil does not hand out
    // one shared node.
    ExprPtr a = nil(), b = nil();
    EXPECT_NE(a.get(), b.get());
    ASSERT_TRUE(a->is<Expr::Literal>());
    EXPECT_TRUE(a->get_if<Expr::Literal>()->value.is<Value::Undefined>());
}

}  // namespace
}  // namespace tavnor::js
