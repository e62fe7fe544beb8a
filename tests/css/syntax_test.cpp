// Sheet syntax: the scanner's splitting, rules, at-rules, declarations and limits.
#include "css/syntax/syntax.h"

#include <gtest/gtest.h>

#include <string>

#include "css/sheets/user_agent_sheet.h"
#include "css/syntax/scanner.h"

namespace tavnor::css {
namespace {

// A compact, readable form of a sheet: one line per rule and at-rule.
std::string describe(const Stylesheet& sheet) {
    // The groups come out in a fixed order, rules, then at-rules, then keyframes, so an expected
    // string follows that order even where the source mixes them.
    std::string out;
    for (const Rule& rule : sheet.rules) {
        out += "[" + rule.selector + "]";
        // Enclosing media conditions print outermost first. A condition keeps its own parentheses,
        // so @MEDIA(print) shows as @((print)).
        for (const std::string& m : rule.media) out += " @(" + m + ")";
        out += " {";
        for (const Declaration& d : rule.declarations) {
            out += " " + d.name + "=" + d.value + (d.important ? " !" : "") + ";";
        }
        out += " }\n";
    }
    for (const std::string& at : sheet.at_rules) out += at + "\n";
    for (const auto& [name, rules] : sheet.keyframes) {
        // The size alone shows how a repeated name is handled: spin with two steps, then spin with
        // one, gives 1, so the later block replaces the earlier instead of adding to it.
        out += "keyframes " + name + ": " + std::to_string(rules.size()) + "\n";
    }
    return out;
}

// Folds success and failure into one string so a single table can hold both. Each dumped entry
// ends in a newline and an error name has none, so the two can't be mistaken for each other.
std::string parsed(std::string_view text) {
    auto sheet = parse(text, sheet_limits);
    if (!sheet) return std::string(to_string(sheet.error()));
    return describe(*sheet);
}

struct SheetCase {
    const char* text;
    const char* expected;
};

TEST(SheetSyntax, ReadsRulesDeclarationsAndAtRules) {
    // A bad declaration or stray statement is dropped and the rest kept, while unbalanced brackets
    // or an open string fail the whole sheet. An unterminated comment is no error. An empty value
    // survives for a custom property, not for color.
    const SheetCase cases[] = {
        {"a{color:red}", "[a] { color=red; }\n"},
        {"a { COLOR : Red !IMPORTANT ; }", "[a] { color=Red !; }\n"},
        {"a{color:red ! important}", "[a] { color=red !; }\n"},
        {"a{color:red!importantx}", "[a] { color=red!importantx; }\n"},
        {"a{--X: ;}", "[a] { --X=; }\n"},
        {"a{color:;}", "[a] { }\n"},
        {"a{color: !important}", "[a] { }\n"},
        {"a{b c:d; :e; f; g!:h; ok:1}", "[a] { ok=1; }\n"},
        {"a{content:\"}\"}", "[a] { content=\"}\"; }\n"},
        {"a{content:\"\\\"}\"}", "[a] { content=\"\\\"}\"; }\n"},
        {"a{x:url(a;b)}", "[a] { x=url(a;b); }\n"},
        {"a{x:\\;y}", "[a] { x=\\;y; }\n"},
        {"a/*x*/b{}", "[a b] { }\n"},
        {"a{color:/*}*/red}", "[a] { color=red; }\n"},
        {"/* unterminated", ""},
        {"@media screen { @media (min-width: 10px) { p{} } }",
         "[p] @(screen) @((min-width: 10px)) { }\n"},
        {"@MEDIA(print){p{}} q{}", "[p] @((print)) { }\n[q] { }\n"},
        {"@media{p{}}", "@media\n"},
        {"@import url(x.css); @font-face{src:url(a)}", "@import url(x.css)\n@font-face\n"},
        {"stray; a{}", "[a] { }\n"},
        {"@keyframes spin { from{x:1} to{x:2} } @keyframes spin { to{x:3} }",
         "keyframes spin: 1\n"},
        {"a{b:c}}", "Syntax"},
        {"a{b:c", "Syntax"},
        {"a{b:(c}", "Syntax"},
        {"a{b:\"c}", "Syntax"},
        {"a{b:[c)}", "Syntax"},
    };
    for (const SheetCase& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

TEST(SheetSyntax, EnforcesTheThreeLimits) {
    auto nested_media = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "@media screen {";
        text += "p{}";
        for (int i = 0; i < depth; ++i) text += "}";
        return text;
    };
    // The innermost p{} opens a block too, so depth 31 has 32 braces open at once. This rules out
    // the nesting error without pinning the dump.
    EXPECT_NE(parsed(nested_media(31)), "NestingLimit");
    EXPECT_EQ(parsed(nested_media(33)), "NestingLimit");
    // 32 parentheses pass although the rule's own brace is open around them, so that brace doesn't
    // use up a level here.
    EXPECT_EQ(parsed("a{x:" + std::string(32, '(') + std::string(32, ')') + "}"),
              "[a] { x=" + std::string(32, '(') + std::string(32, ')') + "; }\n");
    EXPECT_EQ(parsed("a{x:" + std::string(33, '(') + std::string(33, ')') + "}"), "NestingLimit");
    // The parentheses are never closed, which at a small depth is a Syntax error, as with a{b:(c}.
    // Here the depth limit must be reported first.
    EXPECT_EQ(parsed("a{x:" + std::string(10000, '(') + "}"), "NestingLimit");

    std::string rules;
    for (int i = 0; i < 20000; ++i) rules += "a{}";
    EXPECT_TRUE(parse(rules, sheet_limits).has_value());
    EXPECT_EQ(parsed(rules + "a{}"), "RuleLimit");
    // Keyframes rules count against the same limit.
    EXPECT_EQ(parsed(rules + "@keyframes k{from{}}"), "RuleLimit");

    std::string many;
    // Declarations meet the same error as rules: one rule holding 20001 of them is refused.
    for (int i = 0; i < 20001; ++i) many += "x:1;";
    EXPECT_EQ(parsed("a{" + many + "}"), "RuleLimit");

    // Blank input reaches the size limit without touching the others. Exactly 2097152 bytes pass,
    // one more fails.
    std::string big(2097152, ' ');
    EXPECT_TRUE(parse(big, sheet_limits).has_value());
    EXPECT_EQ(parsed(big + " "), "InputLimit");
}

TEST(SheetSyntax, SelectorListSplitsAtTopLevelCommas) {
    auto list = selector_list(" a , :is(b, c) ,d[x=\",\"] ");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (std::vector<std::string>{"a", ":is(b, c)", "d[x=\",\"]"}));
    // One empty item, wherever it stands, rejects the whole list.
    for (const char* bad : {"", "a,", ",a", "a,,b", " , "}) {
        EXPECT_EQ(selector_list(bad).error(), Error::Syntax) << bad;
    }
    EXPECT_EQ(selector_list(std::string(33, '(') + std::string(33, ')')).error(),
              Error::NestingLimit);
}

TEST(SheetSyntax, ScannerSkipsSpaceAndCommentsAndReportsTheStop) {
    // The no-break space counts as space to skip. Of the three semicolons, the first is inside
    // parentheses and the second is escaped, so the scan stops at the third.
    Scanner scanner(" \u00a0/* c */ a(;)\\;b; rest", 32);
    scanner.skip();
    auto piece = scanner.until(";");
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->text, "a(;)\\;b");
    EXPECT_EQ(piece->stop, ';');
    auto last = scanner.until(";");
    ASSERT_TRUE(last.has_value());
    // The stop character was consumed, but the space after it stays because skip isn't called
    // again.
    EXPECT_EQ(last->text, " rest");
    EXPECT_FALSE(last->stop.has_value());
}

TEST(SheetSyntax, AttachMediaHonoursOnlyShortAttributes) {
    Stylesheet sheet = *parse("a{} @media screen{b{}}", sheet_limits);
    attach_media(sheet, "print");
    attach_media(sheet, "");
    // The empty and the 257-character attribute leave the sheet as it was. The accepted one goes
    // after a rule's own conditions, hence screen before print.
    attach_media(sheet, std::string(257, 'x'));
    EXPECT_EQ(describe(sheet), "[a] @(print) { }\n[b] @(screen) @(print) { }\n");
}

TEST(SheetSyntax, UserAgentSheetIsTheBuiltInText) {
    std::string_view text = user_agent_sheet();
    // Any edit to the built-in sheet changes this size, and adding or moving rules can shift the
    // index used below.
    EXPECT_EQ(text.size(), 763u);
    EXPECT_NE(text.find("hr {height:1px;background-color:#b9b9c1;margin:8px 0}\n\nsummary"),
              std::string_view::npos);
    EXPECT_TRUE(text.ends_with("dialog:not([open]) {display:none}"));
    auto sheet = parse(text, sheet_limits);
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(sheet->rules.size(), 15u);
    EXPECT_EQ(sheet->rules[11].declarations.size(), 5u);  // button,input,select
}

}  // namespace
}  // namespace tavnor::css
