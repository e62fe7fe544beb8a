// Selector matching against documents built through the dom API.
#include "css/selectors/matching.h"

#include <gtest/gtest.h>

#include <string>

#include "tree_builder.h"

namespace tavnor::css {
namespace {

using testing::TreeBuilder;

// Checks selector matching on small trees. Most tests parse a selector and call match_at with the
// index of its last compound, so the element passed in is the subject and combinators are followed
// outwards from it to parents and earlier siblings. This helper gives each call a fresh budget;
// the budget tests call match_at directly because they need to see what is left. ListFixture
// supplies one shared tree shape, and the other tests build their own.
std::expected<bool, Error> matches(const std::string& text, const dom::Document& document,
                                   dom::NodeId element, const MatchContext& context = {}) {
    auto selector = parse_selector_depth(text, 0);
    EXPECT_TRUE(selector.has_value()) << text;
    std::uint64_t budget = match_budget;
    return match_at(*selector, selector->compounds.size() - 1, document, element, context, budget);
}

// <html><body><ul> seven items: li, li, p, li, li, li(last) with a comment and text
// between them </ul></body></html>
class ListFixture : public ::testing::Test {
  protected:
    // GoogleTest makes a new fixture for each test, so items starts empty and its order follows
    // the ids: items[0] is i1 and the p is i3.
    void SetUp() override {
        html = tree.element(tree.root(), "html");
        body = tree.element(html, "body", {{"class", "page\tmain"}, {"lang", "en-GB"}});
        ul = tree.element(body, "ul");
        for (int i = 0; i < 6; ++i) {
            std::string id = "i";  // built in two steps: GCC 12 warns falsely on "i" + string
            id += std::to_string(i + 1);
            items.push_back(tree.element(ul, i == 2 ? "p" : "li", {{"id", id}}));
            tree.text(ul, " ");
            tree.comment(ul, "x");
        }
    }
    // An error is recorded as a test failure here and then read as no match, so a table of cases
    // carries on to its next row.
    bool at(const std::string& selector, std::size_t item) {
        auto result = matches(selector, tree.document(), items[item]);
        EXPECT_TRUE(result.has_value()) << selector;
        return result.value_or(false);
    }
    // Which of the six items match, as a string of 1-based positions.
    std::string which(const std::string& selector) {
        // Positions are written without separators, which stays readable only while there are
        // fewer than ten items.
        std::string out;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (at(selector, i)) out += std::to_string(i + 1);
        }
        return out;
    }

    TreeBuilder tree;
    dom::NodeId html, body, ul;
    std::vector<dom::NodeId> items;
};

TEST_F(ListFixture, StructuralPseudoClassesCountOnlyElementSiblings) {
    struct Case {
        const char* selector;
        const char* expected;
    };
    // Positions count every element sibling, while of-type counts only those of the same name.
    // 2n+1 picks 1, 3 and 5, and the li in front drops 3, the p. For li:nth-of-type(2n+1) the li
    // elements are items 1, 2, 4, 5 and 6, so the first, third and fifth of them are 1, 4 and 6.
    // In li + li, item 4 is absent because the p comes just before it. An empty string in a
    // substring test matches nothing.
    const Case cases[] = {
        {"li:nth-child(2n+1)", "15"},  // the p takes position 3
        {":nth-child(2n+1)", "135"},
        {":nth-child(-n+3)", "123"},
        {":nth-child(0n+0)", ""},
        {":nth-child(n)", "123456"},
        {":nth-child(-2n+4)", "24"},
        {"li:nth-of-type(2n+1)", "146"},
        {":nth-last-child(1)", "6"},
        {"li:nth-last-of-type(1)", "6"},
        {"p:nth-last-of-type(1)", "3"},
        {":first-child", "1"},
        {":last-child", "6"},
        {":only-child", ""},
        {"p ~ li", "456"},
        {"p + li", "4"},
        {"li + li", "256"},
        {"ul > li", "12456"},
        {"body li", "12456"},
        {"html > li", ""},
        {"#i1 ~ :not(li)", "3"},
        {":is(#i2, #i5)", "25"},
        {":where(p) + *", "4"},
        {"[id^=i][id$='4']", "4"},
        {"[id*=\"\"]", ""},
        {"LI", "12456"},
    };
    for (const Case& c : cases) EXPECT_EQ(which(c.selector), c.expected) << c.selector;
}

TEST_F(ListFixture, AttributeClassIdAndRootTests) {
    struct Case {
        const char* selector;
        bool expected;
    };
    // The tab in the class attribute separates words just as a space would. Class names compare
    // with case, while the attribute name in [LANG] does not. The dash match takes the whole value
    // or a prefix ending at a dash: en fits en-GB, but e does not.
    const Case cases[] = {
        {"html:root", true},      {"body:root", false},
        {".page", true},          {".main", true},
        {".Page", false},         {"[class~=main]", true},
        {"[class~=\"\"]", false}, {"[lang|=en]", true},
        {"[lang|=en-GB]", true},  {"[lang|=e]", false},
        {"[lang=EN-gb i]", true}, {"[lang=EN-gb s]", false},
        {"[LANG]", true},         {"[lang^=\"\"]", false},
        {"#body", false},         {"html > body.page", true},
    };
    for (const Case& c : cases) {
        // Only the first row is asked of html; each other row is asked of body.
        dom::NodeId target = std::string_view(c.selector) == "html:root" ? html : body;
        auto result = matches(c.selector, tree.document(), target);
        ASSERT_TRUE(result.has_value()) << c.selector;
        EXPECT_EQ(*result, c.expected) << c.selector;
    }
}

TEST(Matching, LangDashMatchAndEmpty) {
    TreeBuilder tree;
    auto html = tree.element(tree.root(), "html");
    auto en = tree.element(html, "p", {{"lang", "en"}});
    auto english = tree.element(html, "p", {{"lang", "english"}});
    auto commented = tree.element(html, "p");
    tree.comment(commented, "x");
    // Neither a comment nor a text node of length zero counts as content, so this p is still
    // :empty, while the single space in the next one is enough to end that.
    tree.text(commented, "");
    auto spaced = tree.element(html, "p");
    tree.text(spaced, " ");
    auto nested = tree.element(html, "p");
    tree.element(nested, "b");

    EXPECT_TRUE(*matches("[lang|=en]", tree.document(), en));
    EXPECT_FALSE(*matches("[lang|=en]", tree.document(), english));
    EXPECT_TRUE(*matches("p:empty", tree.document(), commented));
    EXPECT_FALSE(*matches("p:empty", tree.document(), spaced));
    EXPECT_FALSE(*matches("p:empty", tree.document(), nested));
    // An element under another element is never the root.
    EXPECT_FALSE(*matches(":root", tree.document(), en));
}

TEST(Matching, ElementStatesUseTheContext) {
    TreeBuilder tree;
    auto html = tree.element(tree.root(), "html");
    auto form = tree.element(html, "form");
    auto link = tree.element(form, "a", {{"href", "x"}});
    auto anchor = tree.element(form, "a");
    auto input = tree.element(form, "input", {{"checked", ""}});
    auto off = tree.element(form, "button", {{"disabled", ""}});
    auto span = tree.element(form, "span");

    MatchContext context;
    context.focused = input;
    context.active = link;
    // Hover is read from this set as it stands: form contains the span but is not in the set, so
    // it does not match. Whoever fills the context must add the ancestors. Focus differs, since
    // :focus-within finds the focused element from any ancestor.
    context.hovered.insert(span);
    auto holds = [&](const char* selector, dom::NodeId element) {
        return *matches(selector, tree.document(), element, context);
    };
    EXPECT_TRUE(holds(":link", link));
    EXPECT_TRUE(holds(":any-link", link));
    // An a element without href is not a link.
    EXPECT_FALSE(holds(":link", anchor));
    EXPECT_FALSE(holds(":visited", link));
    EXPECT_TRUE(holds(":focus", input));
    EXPECT_TRUE(holds(":focus-within", form));
    EXPECT_TRUE(holds(":focus-within", html));
    EXPECT_FALSE(holds(":focus-within", span));
    EXPECT_TRUE(holds(":active", link));
    EXPECT_TRUE(holds(":hover", span));
    EXPECT_FALSE(holds(":hover", form));
    EXPECT_TRUE(holds(":checked", input));
    EXPECT_TRUE(holds(":enabled", input));
    EXPECT_FALSE(holds(":enabled", off));
    EXPECT_TRUE(holds(":disabled", off));
    // A span can be neither enabled nor disabled, so :enabled is not simply the opposite of
    // :disabled.
    EXPECT_FALSE(holds(":enabled", span));
}

TEST(Matching, DeepDescendantChainsRunOutOfBudget) {
    TreeBuilder tree;
    auto at = tree.element(tree.root(), "html");
    for (int i = 0; i < 100; ++i) at = tree.element(at, "div");
    auto span = tree.element(at, "span");

    // No section exists, so each choice of three nested divs ends in a failed search. Out of 100
    // divs there are 161,700 such choices, which is what backtracking would have to go through.
    auto selector = parse_selector_depth("section div div div span", 0);
    ASSERT_TRUE(selector.has_value());
    std::uint64_t budget = match_budget;
    // Index 4 is span, the last of the five compounds.
    auto result = match_at(*selector, 4, tree.document(), span, {}, budget);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), Error::MatchLimit);
    EXPECT_EQ(budget, 0u);

    // The same shape with the ancestor present matches quickly.
    std::uint64_t plenty = match_budget;
    // With html above every div, the first three divs chosen can already lead to a match, and no
    // backtracking is needed.
    auto found = match_at(*parse_selector_depth("html div div div span", 0), 4, tree.document(),
                          span, {}, plenty);
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(*found);
}

TEST(Matching, BudgetCountsCallsTestsAndSteps) {
    TreeBuilder tree;
    auto html = tree.element(tree.root(), "html");
    auto p = tree.element(html, "p");
    auto selector = parse_selector_depth("html > p.x", 0);
    ASSERT_TRUE(tree.document().set_attribute(p, "class", "x").has_value());
    // call(p) + 2 tests + step + call(html) + 1 test = 6 units.
    std::uint64_t budget = 6;
    auto exact = match_at(*selector, 1, tree.document(), p, {}, budget);
    ASSERT_TRUE(exact.has_value());
    EXPECT_TRUE(*exact);
    // Ending at exactly zero is still a success; the error comes only when another unit is needed
    // and none is left, as with 5 below.
    EXPECT_EQ(budget, 0u);
    budget = 5;
    EXPECT_EQ(match_at(*selector, 1, tree.document(), p, {}, budget).error(), Error::MatchLimit);
}

TEST(Matching, ParentAndPreviousSkipNonElements) {
    TreeBuilder tree;
    auto html = tree.element(tree.root(), "html");
    auto first = tree.element(html, "a");
    tree.text(html, "t");
    auto second = tree.element(html, "b");
    EXPECT_EQ(parent(tree.document(), first), html);
    // The node above html is the document root, which is not an element, so there is no parent to
    // report.
    EXPECT_FALSE(parent(tree.document(), html).has_value());
    EXPECT_EQ(previous(tree.document(), second), first);
    EXPECT_FALSE(previous(tree.document(), first).has_value());
}

}  // namespace
}  // namespace tavnor::css
