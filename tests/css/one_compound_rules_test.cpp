// The candidate loop's answers for one-compound rules against the stack matcher's:
// for every element of a page and every selector of a table, the same answer and
// the same steps, found under the element's own feature or not; and never more
// steps than the most the caller checks it can give.
#include "css/walk/one_compound_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/reuse/selector_facts.h"
#include "has_anchor.h"
#include "html/parser.h"
#include "stack_walk.h"

namespace tavnor::css {
namespace {

using css::testing::has_anchor;

TEST(OneCompoundRules, AgreeWithTheStackMatcherStepForStep) {
    // The last two rows: one test besides the anchor, or one alone, at the last place.
    const char* answered[] = {
        "p",           "*",          ".a",        "#main",         "P.a",
        "p.a#x",       "em.b.a",     ":root",     "*:not(*)",      "p:not(.a)",
        "p:not(.a.b)", "em:not(#x)", ".a:not(p)", "*:not(#x).a",   ":not(.b):not(div)",
        ".b:is(p)",    ":where(#x)", ":is(p.b)",  ":root:not(.a)", "DIV:not(.zz).a",
        "[title]",     ":not(.b)",   "em:is(.a)", "p:where(#x)",   "#x:not(.a)",
        "em[title]",   "p:not(em)",  ".a:is(#x)", "[id]",          "p[class~=b]",
    };
    // Left to the matcher: several compounds, structural pseudo-classes, attributes in
    // arguments,
    // arguments of more than one selector or compound.
    const char* not_answered[] = {
        "div p", "p:first-child", ":not(.a, .b)", ":is(div p)", "p:not([title])",
    };
    auto parsed = html::parse(
        "<!doctype html><body><div id=main class='a b'><p class=a id=x>one <em>two</em></p>"
        "<div class=b><p class='b\ta'><em class=a>three</em><em id=x title=t>four</em></p></div>"
        "<P class='a zz'>upper</P></div>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const dom::Document& document = parsed->document;
    const MatchContext context;

    OneCompoundRules tests;
    std::vector<Selector> selectors;
    for (const char* text : answered) {
        auto selector = parse_selector_depth(text, 0);
        ASSERT_TRUE(selector.has_value()) << text;
        selectors.push_back(std::move(*selector));
        tests.add(selectors.back());
        EXPECT_TRUE(tests.answers(static_cast<std::uint32_t>(selectors.size() - 1))) << text;
    }
    for (const char* text : not_answered) {
        auto selector = parse_selector_depth(text, 0);
        ASSERT_TRUE(selector.has_value()) << text;
        tests.add(*selector);
        EXPECT_FALSE(tests.answers(static_cast<std::uint32_t>(selectors.size()))) << text;
        selectors.push_back(std::move(*selector));
    }

    StackRules rules;
    for (std::uint32_t s = 0; s < selectors.size(); ++s) rules.add(s, selectors[s]);
    StackMatcher stack(document, context);
    std::size_t compared = 0, matched = 0, compared_anchored = 0;
    testing::for_each_open_element(
        document, stack, [&](dom::NodeId, const dom::NodeKind::Element& element) {
            for (std::uint32_t s = 0; s < std::size(answered); ++s) {
                for (bool anchored : {false, true}) {
                    // Anchored only as the cascade asks: found under the element's own feature.
                    if (anchored && !has_anchor(element, selectors[s].anchor())) continue;
                    std::uint64_t left = match_budget;
                    auto plain = stack.match(rules, s, selectors[s], left, anchored);
                    ASSERT_TRUE(plain.has_value());
                    std::uint64_t spent = 0;
                    const bool found = tests.match(s, selectors[s], stack, anchored, spent);
                    EXPECT_EQ(found, *plain) << answered[s] << " at <" << element.name << ">";
                    EXPECT_EQ(spent, match_budget - left)
                        << answered[s] << " at <" << element.name << "> anchored " << anchored;
                    EXPECT_LE(spent, tests.most_steps(s)) << answered[s];
                    // The one-word form the candidate loop takes.
                    const OneCompoundRules::Fixed way =
                        anchored ? tests.anchored(s) : tests.unanchored(s);
                    if (way.form != OneCompoundRules::Fixed::Form::None) {
                        EXPECT_EQ(tests.holds_fixed(way, selectors[s], stack.top()), *plain)
                            << answered[s] << " at <" << element.name << ">";
                        EXPECT_EQ(way.steps, match_budget - left) << answered[s];
                        ++compared_anchored;
                    }
                    ++compared;
                    matched += found ? 1 : 0;
                }
            }
        });
    EXPECT_GT(compared, 150u);
    EXPECT_GT(matched, 40u);
    EXPECT_GT(compared_anchored, 40u);
}

// The candidate loop answers a rule from its one word without noting, as the
// matcher's callers do, that the rule could tell siblings apart: no rule with such a
// word can. And the word of the anchor's test alone is the anchor-only rule's.
TEST(OneCompoundRules, OneWordFormsAreOfRulesThatCannotTellSiblingsApart) {
    const char* selectors[] = {
        "p",
        ".a",
        "#x",
        "p.a",
        "p:not(.a)",
        ":root",
        ":root.a",
        "p:is(.a)",
        "[title]",
        "p[title]",
        "em:where(p)",
        "p:first-child",
        ".a:hover",
        "p:empty",
        "p:not(:hover)",
        ".a > p",
        "a + p",
        "*",
        ".a:not(p)",
        "#x:is(#x)",
        ".a.b",
        ":not(.a):not(.b)",
    };
    OneCompoundRules tests;
    std::size_t with_word = 0;
    for (std::uint32_t s = 0; s < std::size(selectors); ++s) {
        auto selector = parse_selector_depth(selectors[s], 0);
        ASSERT_TRUE(selector.has_value()) << selectors[s];
        tests.add(*selector);
        const SelectorFacts facts = facts_of(*selector);
        const OneCompoundRules::Fixed found = tests.anchored(s);
        const OneCompoundRules::Fixed alone = tests.unanchored(s);
        EXPECT_EQ(found.form == OneCompoundRules::Fixed::Form::Always, facts.anchor_only)
            << selectors[s];
        EXPECT_NE(alone.form, OneCompoundRules::Fixed::Form::Always) << selectors[s];
        if (found.form == OneCompoundRules::Fixed::Form::None &&
            alone.form == OneCompoundRules::Fixed::Form::None) {
            continue;
        }
        ++with_word;
        EXPECT_FALSE(facts.sibling_sensitive) << selectors[s];
    }
    EXPECT_GE(with_word, 10u);
}

}  // namespace
}  // namespace tavnor::css
