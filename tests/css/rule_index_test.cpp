// The rule index against a walk over every rule: for every element of the style and
// layout fixtures, and of a page whose sheet anchors rules on every kind of feature,
// the rules the cascade finds through its buckets, the ancestor filter and the
// universal list are exactly those that match_at accepts when asked about each rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "css/cascade/cascade.h"
#include "css/sheets/page_sheets.h"
#include "html/parser.h"
#include "support/golden.h"

namespace tavnor::css {
namespace {

namespace fs = std::filesystem;

// Every element of the page, under both media environments its fixtures are dumped
// in, with the rule numbers of the two ways side by side.
void expect_index_agrees_with_walk(const std::string& page, const std::string& label) {
    auto parsed = html::parse(page, html::page_options);
    ASSERT_TRUE(parsed.has_value()) << label;
    auto sheets = page_sheets(parsed->document);
    ASSERT_TRUE(sheets.has_value()) << label;
    const dom::Document& document = parsed->document;
    for (const bool dark : {false, true}) {
        const MediaEnv env{
            .width = 1390, .height = 806, .dark = dark, .print = false, .reduced_motion = false};
        Prepared prepared(page_origins(*sheets), env);
        std::size_t elements = 0;
        const auto order = document.preorder(document.root());
        ASSERT_TRUE(order.has_value()) << label;
        for (dom::NodeId id : *order) {
            const dom::Node* node = document.find(id);
            if (node == nullptr || node->kind.element() == nullptr) continue;
            ++elements;
            EXPECT_EQ(prepared.indexed_matches(document, id, {}),
                      prepared.walked_matches(document, id, {}))
                << label << ": element " << elements << " <" << node->kind.element()->name << ">";
        }
        EXPECT_GT(elements, 0u) << label;
    }
}

TEST(RuleIndex, FindsWhatAWalkOverEveryRuleFinds) {
    const fs::path root = fs::path(TAVNOR_SOURCE_DIR) / "tests";
    std::size_t pages = 0;
    for (const fs::path& dir : {root / "css" / "style", root / "layout" / "golden"}) {
        for (const std::string& name : golden::cases(dir)) {
            expect_index_agrees_with_walk(golden::input(dir, name), name);
            ++pages;
        }
    }
    EXPECT_GT(pages, 10u);
}

// Rules anchored on an id, a class (repeated on the element), a type in another case,
// an attribute, a pseudo-class alone and arguments of :is() and :not(), with ancestor
// requirements the filter rules in and out.
TEST(RuleIndex, FindsWhatAWalkFindsForEveryKindOfAnchor) {
    const std::string page = R"(<!DOCTYPE html><html><head><style>
#main { color: red } #Main { color: blue } .a { margin: 1px } .A { margin: 2px }
DIV { padding: 1px } div.a.b { padding: 2px } [data-x] { color: green }
[lang|=en] p { color: gray } :root { color: black } * { border: 0 }
:is(.a, #side) span { color: teal } p:not(.a) { color: navy } section > p { top: 1px }
section p + p { left: 1px } li:nth-child(2n+1) { right: 1px } nav ul li a { bottom: 1px }
.missing p { color: pink } #main .b em { color: olive } :where(ul) > li { width: 1px }
</style></head><body lang="en-GB">
<div id="main" class="a a b"><section><p>one</p><p class="a">two <span>s</span></p>
<p data-x>three <em class="b">e</em></p></section></div>
<nav><ul><li><a href="#">1</a></li><li><a>2</a></li><li class="A"><a>3</a></li></ul></nav>
<aside id="side"><span>x</span><DIV class="B">y</DIV></aside>
</body></html>)";
    expect_index_agrees_with_walk(page, "anchors");
}

}  // namespace
}  // namespace tavnor::css
