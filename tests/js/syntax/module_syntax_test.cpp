// Module syntax: every import and export form, re-exports through internal names, the
// module source limit, the specifier limits and every binding check.
#include <gtest/gtest.h>

#include "syntax_support.h"

namespace tavnor::js {
namespace {

using testing::parsed_module;
using testing::repeat;

// The views point at string literals, which live for the whole run, so the copies gtest keeps stay
// valid. Text built at run time would dangle here; the tests further down hold theirs in local
// strings instead. The expected text is the whole dump, or "#failed " and the parser's message.
struct Case {
    std::string_view source;
    std::string_view expected;
};

// The suites below share this one fixture and its single test body, so a new case needs only a new
// row in the suite it belongs to.
class ModuleCase : public ::testing::TestWithParam<Case> {};

TEST_P(ModuleCase, Module) {
    EXPECT_EQ(parsed_module(GetParam().source), GetParam().expected) << GetParam().source;
}

// The dump puts imports first, then exports, then the body. A default import is a binding whose
// imported name is "default", so `import d, { a as b, c }` lists default d, a b, c c. An empty
// list prints no brackets at all. `import(` starts an expression and lands in the body, which is
// why a bare `import` at the end of the source asks for "(" while `import;` asks for an
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Imports, ModuleCase,
    ::testing::Values(Case{"", "Module[Body]"}, Case{";;", "Module[Body]"},
                      Case{"import \"./x.js\";", "Module[Import \"./x.js\", Body]"},
                      Case{"import d, { a as b, c } from \"./m.js\"",
                           "Module[Import \"./m.js\"[default d, a b, c c], Body]"},
                      Case{"import { a, } from 'm'; import {} from 'n'",
                           "Module[Import \"m\"[a a], Import \"n\", Body]"},
                      Case{"import d from 'm'", "Module[Import \"m\"[default d], Body]"},
                      Case{"import { default as x, if } from 'm'",
                           "Module[Import \"m\"[default x, if if], Body]"},
                      Case{"import(\"./m.js\")", "Module[Body[Import[Literal \"./m.js\"]]]"},
                      Case{"import('./m.js').then(f)",
                           "Module[Body[Call[Member then[Import[Literal \"./m.js\"]], Ident f]]]"},
                      Case{"import * as ns from \"./m.js\"", "#failed identifier"},
                      Case{"import x from y", "#failed expected module specifier"},
                      Case{"import \"\";", "#failed invalid module specifier"},
                      Case{"import x", "#failed expected from"},
                      Case{"import x, y from 'm'", "#failed expected {"},
                      Case{"import { a b } from 'm'", "#failed expected ,"},
                      Case{"import { a as } from 'm'", "#failed identifier"},
                      Case{"import { a } 'm'", "#failed expected from"},
                      Case{"import { a } from", "#failed unexpected end"},
                      Case{"import {", "#failed unexpected end"},
                      Case{"import", "#failed expected ("}, Case{"import;", "#failed identifier"},
                      Case{"import 'm' 'n'", "Module[Import \"m\", Body[Literal \"n\"]]"}));

// A re-export becomes an import under an internal local name plus an export of that name. The
// numbering takes in earlier exports: after `export { a }`, the names b and d get #export:1 and
// #export:2. A default export declares #default unless it is a named function, which keeps its own
// name. The lexer gives "#" as a token of its own, so no identifier in a script can collide with
// these names.
INSTANTIATE_TEST_SUITE_P(
    Exports, ModuleCase,
    ::testing::Values(
        Case{"let a = 1; let c; export { a as b, c }",
             "Module[Export a b, Export c c, Body[Let a[Literal 1], Let c[Literal undefined]]]"},
        Case{"export { x as y } from \"./m.js\"",
             "Module[Import \"./m.js\"[x #export:0], Export #export:0 y, Body]"},
        Case{"let a; export { a }; export { b as c, d } from 'm'",
             "Module[Import \"m\"[b #export:1, d #export:2], Export a a, Export #export:1 c, "
             "Export #export:2 d, "
             "Body[Let a[Literal undefined]]]"},
        Case{"export {} from 'm'", "Module[Import \"m\", Body]"},
        Case{"export default 42",
             "Module[Export #default default, Body[Let #default[Literal 42]]]"},
        Case{"export default a + 1;",
             "Module[Export #default default, Body[Let #default[Infix +[Ident a, Literal 1]]]]"},
        Case{"export default function f() {}",
             "Module[Export f default, Body[Let f[Function ()[Block]]]]"},
        Case{"export default async function g() {}",
             "Module[Export g default, Body[Let g[Function async ()[Block]]]]"},
        Case{"export default function () {}",
             "Module[Export #default default, Body[Let #default[Function ()[Block]]]]"},
        Case{"export default async x => x",
             "Module[Export #default default, Body[Let #default[Function async (x)[Return[Ident "
             "x]]]]]"},
        Case{"export let a = 1; export function f() {} export async function g() {}",
             "Module[Export a a, Export f f, Export g g, Body[Let a[Literal 1], Let f[Function "
             "()[Block]], "
             "Let g[Function async ()[Block]]]]"},
        Case{"export const x = 1, y", "#failed unsupported expression"},
        Case{"export x = 1", "#failed expected exported declaration"},
        Case{"export if (a) b", "#failed expected exported declaration"},
        Case{"export { a } from x", "#failed expected module specifier"},
        Case{"export { a", "#failed expected ,"}, Case{"export", "#failed unexpected end"},
        Case{"export default", "#failed unexpected end"}, Case{"\"abc", "#failed string"}));

// The message tells which check refused the module. Two default exports both declare #default and
// so fail as a duplicate binding, but `a as default` beside one default export declares it once
// and fails only on the repeated exported name. A re-export binds nothing under its source name,
// so `export { a } from 'm'; let a` passes, and whether 'm' really exports a name is not decided
// at parsing.
INSTANTIATE_TEST_SUITE_P(
    BindingChecks, ModuleCase,
    ::testing::Values(
        Case{"let a = 1; let a = 2;", "#failed duplicate module binding"},
        Case{"import { a } from \"m\"; let a;", "#failed duplicate module binding"},
        Case{"import a from 'm'; function a() {}", "#failed duplicate module binding"},
        Case{"export default 1; let #default", "#failed identifier"},
        Case{"export default 1; export default 2", "#failed duplicate module binding"},
        Case{"import { a } from \"m\"; import { a } from \"n\";",
             "#failed duplicate imported binding"},
        Case{"import { a, b as a } from 'm'", "#failed duplicate imported binding"},
        // Imported bindings are checked before declarations.
        Case{"let b; let b; import { a } from 'm'; import { a } from 'n'",
             "#failed duplicate imported binding"},
        Case{"export { nope }", "#failed invalid module export"},
        Case{"let a; export { a }; export { a }", "#failed invalid module export"},
        Case{"let a; export { a as b, a as b }", "#failed invalid module export"},
        Case{"let a; export { a as default }; export default 1", "#failed invalid module export"},
        Case{"export { x } from 'm'; export { y as x } from 'n'", "#failed invalid module export"},
        // Declarations in blocks and functions are not module bindings.
        Case{"let a; { let a; } function f() { let a; } if (x) { let f; }",
             "Module[Body[Let a[Literal undefined], Block[Let a[Literal undefined]], Let "
             "f[Function ()[Block[Let "
             "a[Literal undefined]]]], If[Ident x, Block[Let f[Literal undefined]], Literal "
             "undefined]]]"},
        Case{"import { a } from 'm'; export { a }", "Module[Import \"m\"[a a], Export a a, Body]"},
        Case{"export { a } from 'm'; let a",
             "Module[Import \"m\"[a #export:0], Export #export:0 a, Body[Let a[Literal "
             "undefined]]]"},
        Case{"export { nope } from 'm'",
             "Module[Import \"m\"[nope #export:0], Export #export:0 nope, Body]"}));

TEST(ModuleSyntax, SourceLimitIsCheckedBeforeLexing) {
    // "let a;" is six bytes, so the padding brings the source to the limit exactly, and one more
    // space goes over it.
    std::string exact = "let a;" + std::string(module_source_limit - 6, ' ');
    EXPECT_EQ(parsed_module(exact), "Module[Body[Let a[Literal undefined]]]");
    EXPECT_EQ(parsed_module(exact + " "), "#failed module source limit");
    // This string is never closed, so lexing it would give "#failed string". Getting the size
    // message instead shows that the length is checked first.
    EXPECT_EQ(parsed_module("\"" + std::string(module_source_limit, 'x')),
              "#failed module source limit");
    // parse_module alone has no size limit.
    EXPECT_TRUE(parse_module(exact + " ").has_value());
}

// The accepted lengths run from one character to the limit, both ends included; the empty
// specifier is refused among the import cases above.
TEST(ModuleSyntax, SpecifierLengthAtItsEdges) {
    std::string longest(module_specifier_limit, 's');
    EXPECT_EQ(parsed_module("import '" + longest + "'"),
              "Module[Import \"" + longest + "\", Body]");
    EXPECT_EQ(parsed_module("import '" + longest + "s'"), "#failed invalid module specifier");
    EXPECT_EQ(parsed_module("import 'x'"), "Module[Import \"x\", Body]");
}

TEST(ModuleSyntax, TopLevelStatementsStartAtDepthZero) {
    // A classic script accepts 32 nested blocks; a module one more.
    EXPECT_EQ(parsed_module(repeat("{", 33) + repeat("}", 33)).substr(0, 17), "Module[Body[Block");
    // The 34th block is the first one refused. The check above compares just 17 characters, the
    // length of "Module[Body[Block", to avoid spelling out 33 nested blocks.
    EXPECT_EQ(parsed_module(repeat("{", 34) + repeat("}", 34)), "#failed nesting limit");
    // Seven characters are the length of "#failed", so this asks only that 31 parentheses parse.
    // One more pair meets the expression limit, which has its own message apart from the one for
    // nested blocks.
    EXPECT_NE(
        parsed_module("export default " + repeat("(", 31) + "x" + repeat(")", 31)).substr(0, 7),
        "#failed");
    EXPECT_EQ(parsed_module("export default " + repeat("(", 32) + "x" + repeat(")", 32)),
              "#failed expression limit");
}

TEST(ModuleSyntax, TokenLimitApplies) {
    // Each "x;" is two tokens, so half the limit in copies fills it exactly, provided the limit
    // stays even. The newline added below is no token, yet it fails because the lexer refuses
    // anything after the last allowed token.
    std::string exact = repeat("x;", token_limit / 2);
    EXPECT_TRUE(Module::parse(exact).has_value());
    EXPECT_EQ(parsed_module(exact + "\n"), "#failed token limit");
}

// Imports, an export and statements are interleaved here on purpose: each kind goes to its own
// list and keeps its source order within it, while the order between the lists is lost.
TEST(ModuleSyntax, FieldsKeepSourceOrder) {
    auto module = Module::parse(
        "import a from 'x'; let b = 1; export { b as c }; import { d } from 'y'; f(a, d);");
    ASSERT_TRUE(module.has_value()) << module.error();
    // The sizes are asserted, not just expected, because the indexing after them would read past
    // the end of a shorter list.
    ASSERT_EQ(module->imports.size(), 2u);
    EXPECT_EQ(module->imports[0].specifier, "x");
    EXPECT_EQ(module->imports[0].bindings[0].imported, "default");
    EXPECT_EQ(module->imports[0].bindings[0].local, "a");
    EXPECT_EQ(module->imports[1].specifier, "y");
    ASSERT_EQ(module->exports.size(), 1u);
    EXPECT_EQ(module->exports[0].local, "b");
    EXPECT_EQ(module->exports[0].exported, "c");
    // Of the five statements, two imports and one export leave nothing in the body, so only the
    // `let` and the call remain, in that order.
    ASSERT_EQ(module->body.size(), 2u);
    EXPECT_TRUE(module->body[0]->is<Expr::Let>());
    EXPECT_TRUE(module->body[1]->is<Expr::Call>());
}

}  // namespace
}  // namespace tavnor::js
