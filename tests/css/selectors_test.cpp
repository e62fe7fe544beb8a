// Selector parsing: the grammar, specificity, anchors and the parser's limits.
#include "css/selectors/selectors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "css/syntax/syntax.h"

namespace tavnor::css {
namespace {

// Checks what the selector parser produces from text: specificity, compounds and their links,
// pseudo-class arguments, the anchor, errors and equality. Most tests run a table of cases through
// parse_selector_depth at depth 0, assert that the result holds a value or an error, and only then
// read it. The list tests go through parse_selector_list, and one of them rebuilds the expected
// answer from selector_list and parse_selector_depth, so the two routes must agree part by part.
// No state is shared between tests.
TEST(SelectorParsing, Specificity) {
    struct Case {
        const char* text;
        Specificity expected;
    };
    // The counts are ids, then classes with attributes and pseudo-classes, then types. :is and
    // :not take their most specific argument and add nothing for themselves, while :where adds
    // zero. So ":is(.a .b, p) ~ a" is {0,2,0} from ".a .b" plus {0,0,1} from "a", giving {0,2,1}.
    const Case cases[] = {
        {"div > p.note", {0, 1, 2}},
        {"#a .b c", {1, 1, 1}},
        {"*", {0, 0, 0}},
        {":where(#x) p", {0, 0, 1}},
        {":not(#x, .y) p", {1, 0, 1}},
        {":is(.a .b, p) ~ a", {0, 2, 1}},
        {"a[href][x=y]:hover:nth-child(2n+1)", {0, 4, 1}},
        {"html:root:empty:first-child:last-child:only-child", {0, 5, 1}},
        {":not(:not(#a #b))", {2, 0, 0}},
    };
    for (const Case& c : cases) {
        auto selector = parse_selector_depth(c.text, 0);
        ASSERT_TRUE(selector.has_value()) << c.text;
        EXPECT_EQ(selector->specificity, c.expected) << c.text;
    }
}

TEST(SelectorParsing, ReadsCompoundsCombinatorsAndCaseRules) {
    auto s = parse_selector_depth("A:HOVER  >  b + c ~ d e", 0);
    ASSERT_TRUE(s.has_value());
    ASSERT_EQ(s->compounds.size(), 5u);
    // There is one link fewer than compounds. White space around >, + or ~ belongs to that
    // combinator, so only the bare space between d and e becomes Descendant.
    EXPECT_EQ(s->links, (std::vector<Link>{Link::Child, Link::NextSibling, Link::SubsequentSibling,
                                           Link::Descendant}));
    // Type, pseudo-class and attribute names are folded to lower case, while the class and id
    // below keep theirs.
    EXPECT_EQ(std::get<Simple::Type>(s->compounds[0][0].value).name, "a");
    auto& pseudo = std::get<Simple::Pseudo>(s->compounds[0][1].value).pseudo;
    EXPECT_EQ(std::get<PseudoClass::ElementState>(pseudo.value).name, "hover");

    // Past the C++ escapes the value reads "Q\"r": the escaped quote does not end the string, and
    // the i after it is the case flag.
    auto classes = parse_selector_depth(".Foo#Bar[DATA-X=\"Q\\\"r\" i]", 0);
    ASSERT_TRUE(classes.has_value());
    EXPECT_EQ(std::get<Simple::Class>(classes->compounds[0][0].value).name, "Foo");
    EXPECT_EQ(std::get<Simple::Id>(classes->compounds[0][1].value).name, "Bar");
    auto& attribute = std::get<Simple::Attribute>(classes->compounds[0][2].value);
    EXPECT_EQ(attribute.name, "data-x");
    EXPECT_EQ(attribute.op, AttributeOperator::Equals);
    EXPECT_EQ(attribute.value, "Q\"r");
    EXPECT_TRUE(attribute.case_insensitive);

    // Escapes: hex with one following space, a literal character, and U+FFFD for 0.
    auto escaped = parse_selector_depth(".\\31 a\\.b\\0", 0);
    ASSERT_TRUE(escaped.has_value());
    EXPECT_EQ(std::get<Simple::Class>(escaped->compounds[0][0].value).name, "1a.b\xEF\xBF\xBD");
}

TEST(SelectorParsing, NthArguments) {
    struct Case {
        const char* text;
        std::int64_t a, b;
        bool from_end, of_type;
    };
    // In an+b, a is the step and b the offset: odd gives 2 and 1, even gives 2 and 0, and a plain
    // number leaves a at 0. The last case has the magnitude 9223372036854775808, one more than
    // INT64_MAX, so it cannot be read as a positive int64 and negated afterwards.
    const Case cases[] = {
        {":nth-child(2n+1)", 2, 1, false, false},
        {":nth-child( - n + 3 )", -1, 3, false, false},
        {":nth-last-child(odd)", 2, 1, true, false},
        {":nth-of-type(EVEN)", 2, 0, false, true},
        {":nth-last-of-type(1)", 0, 1, true, true},
        {":nth-child(+n)", 1, 0, false, false},
        {":nth-child(-9223372036854775808n-9223372036854775808)", INT64_MIN, INT64_MIN, false,
         false},
    };
    for (const Case& c : cases) {
        auto s = parse_selector_depth(c.text, 0);
        ASSERT_TRUE(s.has_value()) << c.text;
        // Each text starts with its pseudo-class, so that is the first simple selector of the
        // first compound. std::get throws if another alternative is held.
        auto& nth = std::get<PseudoClass::Nth>(
            std::get<Simple::Pseudo>(s->compounds[0][0].value).pseudo.value);
        EXPECT_EQ(nth.a, c.a) << c.text;
        EXPECT_EQ(nth.b, c.b) << c.text;
        EXPECT_EQ(nth.from_end, c.from_end) << c.text;
        EXPECT_EQ(nth.of_type, c.of_type) << c.text;
    }
}

TEST(SelectorParsing, Errors) {
    struct Case {
        // An owning string, since the limit cases are built at run time.
        std::string text;
        Error expected;
    };
    // These pairs sit on either side of a limit: 64 compounds against 65, and 16 nested :not
    // against 17.
    std::string compounds_64, compounds_65;
    for (int i = 0; i < 64; ++i) compounds_64 += "a ";
    compounds_65 = compounds_64 + "a";
    std::string not_16, not_17;
    for (int i = 0; i < 16; ++i) not_16 += ":not(";
    not_16 += "a" + std::string(16, ')');
    not_17 = ":not(" + not_16 + ")";
    // The kind of error matters as well as the failure. The 17 bare parentheses inside :is must
    // report NestingLimit, not Syntax, and a single name of 65537 bytes must report InputLimit.
    const Case cases[] = {
        {"p::before", Error::Syntax},
        {":first-of-type", Error::Syntax},
        {"> p", Error::Syntax},
        {"a >", Error::Syntax},
        {"a,", Error::Syntax},
        {"", Error::Syntax},
        {"a..b", Error::Syntax},
        {"[a=]", Error::Syntax},
        {"[a!=b]", Error::Syntax},
        {"[a=\"b]", Error::Syntax},
        {"[a=b x]", Error::Syntax},
        {":nth-child(n+)", Error::Syntax},
        {":nth-child(2n+1-)", Error::Syntax},
        {":nth-child(99999999999999999999)", Error::Syntax},
        {":nth-child(2n", Error::Syntax},
        {":not", Error::Syntax},
        {":not()", Error::Syntax},
        {":is(a,)", Error::Syntax},
        {":hover()", Error::Syntax},
        {"a\\", Error::Syntax},
        {"a/*c*/b", Error::Syntax},
        {compounds_65, Error::NestingLimit},
        {not_17, Error::NestingLimit},
        {":is(" + std::string(17, '(') + std::string(17, ')') + ")", Error::NestingLimit},
        {std::string(65537, 'a'), Error::InputLimit},
    };
    for (const Case& c : cases) {
        auto s = parse_selector_depth(c.text, 0);
        ASSERT_FALSE(s.has_value()) << c.text;
        EXPECT_EQ(s.error(), c.expected) << c.text;
    }
    // Dropping the last character removes the trailing space, leaving exactly 64 compounds, which
    // must still parse.
    EXPECT_TRUE(
        parse_selector_depth(compounds_64.substr(0, compounds_64.size() - 1), 0).has_value());
    EXPECT_TRUE(parse_selector_depth(not_16, 0).has_value());
    // The starting depth counts towards the nesting limit, so at 17 even a plain "a" is refused.
    EXPECT_EQ(parse_selector_depth("a", 17).error(), Error::NestingLimit);
}

TEST(SelectorParsing, AnchorComesFromTheLastCompound) {
    struct Case {
        const char* text;
        Anchor::Kind kind;
        const char* name;
    };
    // Within the last compound an id is preferred to a class and a class to a type, whatever their
    // order: "p.a#b" gives b. Of several classes the first is taken. Features inside a
    // pseudo-class argument do not count, so ":is(#x)" has no anchor and an empty name.
    const Case cases[] = {
        {"#x .y", Anchor::Kind::Class, "y"},   {"p.a#b", Anchor::Kind::Id, "b"},
        {"div.a.b", Anchor::Kind::Class, "a"}, {"a > DIV[x]", Anchor::Kind::Type, "div"},
        {"p *:hover", Anchor::Kind::None, ""}, {":is(#x)", Anchor::Kind::None, ""},
    };
    for (const Case& c : cases) {
        auto s = parse_selector_depth(c.text, 0);
        ASSERT_TRUE(s.has_value()) << c.text;
        Anchor anchor = s->anchor();
        EXPECT_EQ(anchor.kind, c.kind) << c.text;
        EXPECT_EQ(anchor.name, c.name) << c.text;
    }
}

TEST(SelectorParsing, ListFailsWhenAnyPartFails) {
    EXPECT_EQ(parse_selector_list("a, p::before").error(), Error::Syntax);
    auto list = parse_selector_list("a, .b > c");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->size(), 2u);
}

// A list is read as selector_list splits it, part by part, whether or not the
// list holds the brackets, strings, comments and escapes that protect a comma.
TEST(SelectorParsing, ListPartsAreThoseSelectorListSplits) {
    const char* lists[] = {
        "a",
        "  a , .b > c  ",
        "a\t,\nb",
        "a,",
        ",a",
        "a,,b",
        "",
        " ",
        "a, p::before",
        "p.x, #y ~ z, *",
        "a, b:not(.c, .d)",
        "[x=','], y",
        "a /* , */ b, c",
        "a\\, b, c",
        "'a', b",
        ":is(a, b), c",
    };
    for (const char* text : lists) {
        auto list = parse_selector_list(text);
        // The splitter serves as the reference, so the table needs no expected results. When it
        // fails, the list parser must fail with the same error.
        auto parts = selector_list(text);
        if (!parts) {
            ASSERT_FALSE(list.has_value()) << text;
            EXPECT_EQ(list.error(), parts.error()) << text;
            continue;
        }
        std::vector<Selector> expected;
        // Holds the error of the first part that fails. The loop stops there because the list must
        // report that error, not a later part's.
        std::optional<Error> failed;
        for (const std::string& part : *parts) {
            auto selector = parse_selector_depth(part, 0);
            if (!selector) {
                failed = selector.error();
                break;
            }
            expected.push_back(std::move(*selector));
        }
        if (failed) {
            ASSERT_FALSE(list.has_value()) << text;
            EXPECT_EQ(list.error(), *failed) << text;
            continue;
        }
        ASSERT_TRUE(list.has_value()) << text;
        ASSERT_EQ(list->size(), expected.size()) << text;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const Selector& got = (*list)[i];
            EXPECT_EQ(got.specificity, expected[i].specificity) << text << " part " << i;
            EXPECT_EQ(got.links, expected[i].links) << text << " part " << i;
            // Asserted rather than expected, because the loop below indexes both vectors by got's
            // size.
            ASSERT_EQ(got.compounds.size(), expected[i].compounds.size()) << text;
            for (std::size_t k = 0; k < got.compounds.size(); ++k) {
                EXPECT_EQ(got.compounds[k].size(), expected[i].compounds[k].size()) << text;
            }
            EXPECT_EQ(got.anchor().kind, expected[i].anchor().kind) << text << " part " << i;
            EXPECT_EQ(got.anchor().name, expected[i].anchor().name) << text << " part " << i;
        }
    }
}

// The cascade matches equal selectors once per element: equal means the same
// compounds and combinators, however they were written.
TEST(SelectorParsing, EqualSelectorsAreThoseWrittenAlike) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Equality compares the parsed form. "2n+1" and "odd" both become a = 2, b = 1 and are equal,
    // while :is(p) and :where(p) match the same elements but differ in specificity, {0,0,1}
    // against {0,0,0}, and must stay apart.
    const Case cases[] = {
        {"main section p", "main  section\tp", true},
        {"DIV > .a:not(#x)", "div>.a:not( #x )", true},
        {"li:nth-child(2n+1) a", "li:nth-child(odd) a", true},
        {"p:not(.a)", "p:not(.b)", false},
        {"li:nth-child(2n+1) a", "li:nth-last-child(2n+1) a", false},
        {"[title=a i]", "[title=a]", false},
        {"a b", "a > b", false},
        {":is(p)", ":where(p)", false},
        {"p.a", ".a p", false},
    };
    for (const Case& c : cases) {
        auto a = parse_selector_depth(c.a, 0);
        auto b = parse_selector_depth(c.b, 0);
        ASSERT_TRUE(a.has_value() && b.has_value()) << c.a << " / " << c.b;
        EXPECT_EQ(*a == *b, c.equal) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace tavnor::css
