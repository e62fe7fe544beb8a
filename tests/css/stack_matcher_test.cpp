// The stack matcher against match_at: for every element of a page, every selector
// of a table and a range of budgets, the same answer and the same budget left.
#include "css/walk/stack_matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "has_anchor.h"
#include "html/parser.h"
#include "stack_walk.h"

namespace tavnor::css {
namespace {

std::string describe(const std::expected<bool, Error>& result, std::uint64_t budget) {
    std::string out =
        result ? (*result ? "match" : "no match") : std::string(to_string(result.error()));
    return out + ", " + std::to_string(budget) + " left";
}

using css::testing::has_anchor;

TEST(StackMatcher, AgreesWithMatchAtStepForStep) {
    const char* selectors[] = {
        "p",
        "P",
        "*",
        "#main",
        ".a",
        ".b.a",
        "p.a#x",
        "div.a",
        "em.b.a",
        "[title].a",
        "div p",
        "div > p",
        "body div .a",
        "main * em",
        "div > * > em",
        "html p em",
        "section div em",
        ".a > .b em",
        "#main .a",
        "div div div",
        "em:first-child",
        "p + p",
        "div ~ p em",
        "[title] em",
        "p:not(.a) em",
        ":is(.a, .b) > em",
        "li:nth-child(2) em",
        "[class~=a][id^=x]",
        "em:not(div > p > em)",
        ":where(#main .a) em",
        "em:not(:first-child)",
        ":is(p, li) :not(.b, [title=t])",
        "*:not(*)",
        // Descendant searches for one feature, with backtracking past false starts.
        "section .a em",
        ".a div em",
        "#main div div em",
        "div .a .a em",
        ".b section em",
        "div div div div em",
        "section > div em",
        ".a p > em",
        "DIV em",
        ":root",
        ":root > body .a",
        "em:not(:root)",
        ":is(:root, p) em",
        // Left parts shared by several selectors and by siblings.
        "section div em",
        "section div div",
        "div .a em",
        "div .a p",
        "li em",
        "ul li em",
        // A held anchor alone after a descendant combinator, the search above the
        // parent found, not found, or found nothing to walk, for siblings in turn.
        "ul em",
        "section li em",
        "article em",
        // Places among siblings, read from the document, and compounds that start
        // with a feature and go on with other tests, found through the holders.
        "li:nth-child(2n+1) em",
        "li:nth-child(2) > em",
        "li:nth-last-child(1) em",
        "em:nth-of-type(2)",
        "p:nth-last-of-type(1) em",
        "div:nth-child(-n+2) em",
        ":nth-child(odd) em",
        "li:nth-child(-9223372036854775808n-9223372036854775808) em",
        "li:nth-child(9223372036854775807n+2) em",
        "div.a em",
        "div.a.b p em",
        "p.a > em",
        "div:not(.a) em",
        "div[title] em",
        "section div.a div em",
    };
    auto parsed = html::parse(
        "<!doctype html><body><div id=main class='a b'><p class=a id=x>one <em>two</em></p>"
        "<div><p class='b\ta'><em class=a>three</em><em>four</em></p></div>"
        "<section><div class=a><div><div class='a "
        "a'><em>deep</em></div></div></div></section></div>"
        "<ul><li><em>five</em><li><em title=t>six</em><li><em>seven</em><em>eight</em></ul>"
        "<P>upper</P>",
        html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const dom::Document& document = parsed->document;
    const MatchContext context;

    std::vector<Selector> parsed_selectors;
    for (const char* text : selectors) {
        auto selector = parse_selector_depth(text, 0);
        ASSERT_TRUE(selector.has_value()) << text;
        parsed_selectors.push_back(std::move(*selector));
    }
    std::vector<std::uint64_t> budgets;
    for (std::uint64_t b = 0; b < 60; ++b) budgets.push_back(b);
    budgets.push_back(match_budget);

    // The compiled forms as the cascade's tables hold them: each selector's own; an
    // equal selector's, parsed apart, as a rule takes its twin's; or none, which
    // leaves every selector to match_at. One matcher per table: a walk keeps to one.
    std::vector<Selector> twins;
    StackRules own, shared;
    const StackRules none;
    const auto count = static_cast<std::uint32_t>(parsed_selectors.size());
    for (std::uint32_t s = 0; s < count; ++s) {
        own.add(s, parsed_selectors[s]);
        twins.push_back(*parse_selector_depth(selectors[s], 0));
    }
    for (std::uint32_t s = 0; s < count; ++s) {
        shared.add(count + s, twins[s]);
        shared.share(s, count + s);
    }
    const StackRules* const tables[] = {&own, &shared, &none};
    std::size_t elements = 0;
    std::size_t anchored_matches = 0;
    for (const StackRules* rules : tables) {
        StackMatcher stack(document, context);
        testing::for_each_open_element(
            document, stack, [&](dom::NodeId id, const dom::NodeKind::Element& element) {
                ++elements;
                for (std::size_t s = 0; s < parsed_selectors.size(); ++s) {
                    const Selector& selector = parsed_selectors[s];
                    for (std::uint64_t budget : budgets) {
                        std::uint64_t plain_left = budget, stack_left = budget;
                        auto plain = match_at(selector, selector.compounds.size() - 1, document, id,
                                              context, plain_left);
                        auto found = stack.match(*rules, static_cast<std::uint32_t>(s), selector,
                                                 stack_left);
                        EXPECT_EQ(describe(found, stack_left), describe(plain, plain_left))
                            << selectors[s] << " at <" << element.name << "> with budget "
                            << budget;
                        // As the cascade asks for a rule it found under one of the element's
                        // own features.
                        if (has_anchor(element, selector.anchor())) {
                            std::uint64_t anchored_left = budget;
                            auto anchored = stack.match(*rules, static_cast<std::uint32_t>(s),
                                                        selector, anchored_left, true);
                            EXPECT_EQ(describe(anchored, anchored_left),
                                      describe(plain, plain_left))
                                << selectors[s] << " anchored at <" << element.name
                                << "> with budget " << budget;
                            ++anchored_matches;
                        }
                    }
                }
            });
    }
    EXPECT_GT(elements, 3 * 15u);
    EXPECT_GT(anchored_matches, 3 * 100u);
}

// More left parts than a parent has places for in the search memo, so that parts
// sharing a place push each other out while siblings ask about them in turn: the
// answers and steps stay match_at's.
TEST(StackMatcher, AgreesWithMatchAtWhenLeftPartsShareMemoPlaces) {
    std::string classes;
    for (int n = 0; n < 12; ++n) classes += " k" + std::to_string(n * 37);
    auto parsed = html::parse("<!doctype html><body class=k3><section><div class='" + classes +
                                  "'><em>a</em><em class=k1>b</em><em>c</em></div>"
                                  "<div class=k74><em>d</em></div></section><em>e</em>",
                              html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const dom::Document& document = parsed->document;
    const MatchContext context;

    std::vector<Selector> selectors;
    const std::size_t count = 2 * SearchMemo::places_per_element + 40;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string text = "section .k" + std::to_string(n) + " em";
        selectors.push_back(*parse_selector_depth(text, 0));
    }
    StackRules rules;
    for (std::size_t s = 0; s < count; ++s) rules.add(static_cast<std::uint32_t>(s), selectors[s]);
    StackMatcher stack(document, context);
    std::size_t matches = 0;
    testing::for_each_open_element(
        document, stack, [&](dom::NodeId id, const dom::NodeKind::Element& element) {
            for (std::uint64_t budget : {std::uint64_t{4}, std::uint64_t{9}, match_budget}) {
                for (std::size_t s = 0; s < count; ++s) {
                    const Selector& selector = selectors[s];
                    std::uint64_t plain_left = budget, stack_left = budget;
                    auto plain = match_at(selector, selector.compounds.size() - 1, document, id,
                                          context, plain_left);
                    auto found = stack.match(rules, static_cast<std::uint32_t>(s), selector,
                                             stack_left, has_anchor(element, selector.anchor()));
                    EXPECT_EQ(describe(found, stack_left), describe(plain, plain_left))
                        << "section .k" << s << " em at <" << element.name << "> with budget "
                        << budget;
                    if (plain && *plain) ++matches;
                }
            }
        });
    EXPECT_GT(matches, 3 * 12u);
}

// The memo answers only for the left part, the place on the stack and the element
// it was told, and a part that takes another's place pushes it out.
TEST(SearchMemo, AnswersOnlyWhatItWasTold) {
    constexpr auto shared = static_cast<std::uint32_t>(SearchMemo::places_per_element);
    SearchMemo memo;
    memo.add(5, 2, 40, {7, true});
    struct Case {
        std::uint32_t prefix, position, serial;
        bool known;
    };
    const Case cases[] = {
        {5, 2, 40, true},            // as told
        {5 + shared, 2, 40, false},  // another part in the same place
        {5, 2, 41, false},           // another element at that position
        {5, 1, 40, false},           // another position
        {5, 3, 40, false},           // beyond the places made so far
        {6, 2, 40, false},
    };
    for (const Case& c : cases) {
        const SearchMemo::Outcome* found = memo.find(c.prefix, c.position, c.serial);
        EXPECT_EQ(found != nullptr, c.known) << c.prefix << " " << c.position << " " << c.serial;
        if (found != nullptr) {
            EXPECT_EQ(found->steps, 7u);
            EXPECT_TRUE(found->found);
        }
    }
    memo.add(5 + shared, 2, 40, {3, false});
    EXPECT_EQ(memo.find(5, 2, 40), nullptr);
    const SearchMemo::Outcome* replaced = memo.find(5 + shared, 2, 40);
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->steps, 3u);
    EXPECT_FALSE(replaced->found);
}

// push splits the class attribute and hashes each word in the same pass, with
// feature_hash's steps written out: every value of a table, one element each, gives
// the words of a plain split on ASCII white space, each with feature_hash's hash.
// Values with every separator, runs of them at both ends, bytes below the space that
// are not separators, upper case, bytes above 0x7F and words across eight bytes.
TEST(StackMatcher, SplitsAndHashesClassesAsFeatureHash) {
    const std::string values[] = {"a",
                                  "c12 c45",
                                  "  lead\tnote\n",
                                  "\f\rx\r\n y  ",
                                  "a\x01b \x1F",
                                  "\x7F\x80\xFF",
                                  "Upper UPPER upper",
                                  "averyveryverylongclassname shortone",
                                  " ",
                                  "",
                                  "\xC3\xA9t\xC3\xA9 x"};
    dom::Document document = *dom::Document::make(dom::page_limits);
    std::vector<dom::NodeId> ids;
    for (const std::string& value : values) {
        dom::NodeKind::Element e{"div", {}};
        e.attributes.set("class", value);
        const dom::NodeId id = *document.create(dom::NodeKind(std::move(e)));
        ASSERT_TRUE(document.append(document.root(), id).has_value());
        ids.push_back(id);
    }
    const MatchContext context;
    StackMatcher stack(document, context);
    for (std::size_t v = 0; v < std::size(values); ++v) {
        const auto* element = document.find(ids[v])->kind.element();
        stack.push(ids[v], *element, true);
        std::vector<std::pair<std::string, std::uint32_t>> expected, pushed;
        const std::string& value = values[v];
        for (std::size_t at = 0; at < value.size();) {
            if (text::is_ascii_space(value[at])) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < value.size() && !text::is_ascii_space(value[end])) ++end;
            const std::string word = value.substr(at, end - at);
            expected.emplace_back(word, feature_hash(FeatureKind::Class, word));
            at = end;
        }
        for (const StackMatcher::HashedName& c : stack.top_classes()) {
            pushed.emplace_back(std::string(c.name), c.hash);
        }
        EXPECT_EQ(pushed, expected) << v;
        stack.pop();
    }
}

// The matcher hashes each element's type, id and classes as it opens it, by words,
// folding a type's ASCII case for all bytes of a word at once. A type name hashes
// alike in any ASCII case, at every length around the word sizes; the letters' case
// neighbours that are not letters ('@' and '`', '[' and '{') and bytes above 0x7F
// are not folded; ids and classes keep their case; and the low bits the filter and
// the chains index by spread a page's worth of numbered names.
TEST(FeatureHash, FoldsOnlyATypesAsciiLettersAndSpreadsNames) {
    for (std::size_t size = 1; size <= 24; ++size) {
        std::string lower, upper;
        for (std::size_t i = 0; i < size; ++i) {
            lower += static_cast<char>('a' + (i * 7) % 26);
            upper += static_cast<char>(i % 2 == 0 ? 'A' + (i * 7) % 26 : 'a' + (i * 7) % 26);
        }
        EXPECT_EQ(feature_hash(FeatureKind::Type, lower), feature_hash(FeatureKind::Type, upper))
            << upper;
        EXPECT_NE(feature_hash(FeatureKind::Class, lower), feature_hash(FeatureKind::Class, upper))
            << upper;
        EXPECT_NE(feature_hash(FeatureKind::Id, lower), feature_hash(FeatureKind::Id, upper))
            << upper;
        for (std::size_t at = 0; at < size; ++at) {
            const std::pair<char, char> unfolded[] = {
                {'@', '`'}, {'[', '{'}, {'^', '~'}, {'\xC1', '\xE1'}};
            for (const auto& [one, other] : unfolded) {
                std::string a = lower, b = lower;
                a[at] = one;
                b[at] = other;
                EXPECT_NE(feature_hash(FeatureKind::Type, a), feature_hash(FeatureKind::Type, b))
                    << size << " at " << at;
            }
        }
    }
    std::vector<std::uint32_t> low_bits;
    for (int i = 0; i < 300; ++i) {
        std::string name = "c";  // in two steps: GCC 12 warns falsely on the one-line form
        name += std::to_string(i);
        low_bits.push_back(feature_hash(FeatureKind::Class, name) & 0xFFFF);
    }
    std::sort(low_bits.begin(), low_bits.end());
    const auto distinct = std::unique(low_bits.begin(), low_bits.end()) - low_bits.begin();
    EXPECT_GE(distinct, 296);  // about one pair of 300 random 16-bit values is equal
}

}  // namespace
}  // namespace tavnor::css
