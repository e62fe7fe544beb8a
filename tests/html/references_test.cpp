// Character references: numeric ranges and replacements, named references with the
// longest-match and attribute rules, and the table itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "html/named_references.h"
#include "html/tokenizer.h"
#include "token_printer.h"

namespace tavnor::html {
namespace {

using namespace std::literals;
constexpr auto T = ReferenceContext::Text;
constexpr auto A = ReferenceContext::Attribute;

struct Case {
    std::string_view input;
    ReferenceContext context;
    std::string_view output;
    std::string_view errors;
};

const Case cases[] = {
    {"a &amp b", T, "a & b", "2:missing-semicolon-after-character-reference"},
    {"&amp;", T, "&", ""},
    {"&AMP;&lt;&gt&quot;", T, "&<>\"", "9:missing-semicolon-after-character-reference"},
    {"?x=1&amp=2", A, "?x=1&amp=2", ""},
    {"&ampx", A, "&ampx", ""},
    {"&amp x", A, "& x", "0:missing-semicolon-after-character-reference"},
    {"&amp;x", A, "&x", ""},
    {"&ampx", T, "&x", "0:missing-semicolon-after-character-reference"},
    {"&notit;", T,
     "\xC2\xAC"
     "it;",
     "0:missing-semicolon-after-character-reference"},
    {"&notin;", T, "\xE2\x88\x89", ""},
    {"&nGt;", T, "\xE2\x89\xAB\xE2\x83\x92", ""},  // two code points
    {"&unknown; & &; &#; &#x; &#xg", T, "&unknown; & &; &#; &#x; &#xg", ""},
    {"&CounterClockwiseContourIntegral;", T, "\xE2\x88\xB3", ""},
    {"&#0;", T, "\xEF\xBF\xBD", "0:invalid-numeric-character-reference"},
    {"&#xD800;", T, "\xEF\xBF\xBD", "0:invalid-numeric-character-reference"},
    {"&#x110000;", T, "\xEF\xBF\xBD", "0:invalid-numeric-character-reference"},
    {"&#99999999999999999999;", T, "\xEF\xBF\xBD", "0:invalid-numeric-character-reference"},
    {"&#128;", T, "\xE2\x82\xAC", ""},
    {"&#x9F;&#x81;&#x8d;", T, "\xC5\xB8\xC2\x81\xC2\x8D", ""},
    {"&#65", T, "A", "0:missing-semicolon-after-character-reference"},
    {"&#X41;&#x10FFFF;", T, "A\xF4\x8F\xBF\xBF", ""},
    {"x&#0", T, "x\xEF\xBF\xBD",
     "1:missing-semicolon-after-character-reference 1:invalid-numeric-character-reference"},
    {"&#x1;&#xFFFE;", T, "\x01\xEF\xBF\xBE", ""},  // no other code point is touched
    {"a\0&amp;"sv, T, std::string_view("a\0&", 3), ""},
    {"a\0&amp;"sv, A, "a\xEF\xBF\xBD&", ""},
};

TEST(References, Decoding) {
    for (const Case& c : cases) {
        Diagnostics diagnostics(10);
        auto out = references(c.input, c.context, diagnostics, 0, 1 << 20);
        ASSERT_TRUE(out.has_value()) << c.input;
        EXPECT_EQ(*out, c.output) << "input: " << c.input;
        EXPECT_EQ(testing::print(diagnostics.errors()), c.errors) << "input: " << c.input;
    }
}

TEST(References, OffsetsAreRelativeToTheInput) {
    Diagnostics diagnostics(10);
    ASSERT_TRUE(references("ab&lt", T, diagnostics, 100, 64).has_value());
    EXPECT_EQ(testing::print(diagnostics.errors()),
              "102:missing-semicolon-after-character-reference");
}

TEST(References, OutputLimit) {
    Diagnostics diagnostics(10);
    EXPECT_TRUE(references("&nGt;", T, diagnostics, 0, 6).has_value());
    EXPECT_EQ(references("&nGt;", T, diagnostics, 0, 5).error(), Error(Error::Kind::TokenLimit));
    EXPECT_EQ(references("\0\0"sv, A, diagnostics, 0, 5).error(), Error(Error::Kind::TokenLimit));
}

TEST(NamedReferences, TableIsTheStandardsSortedTable) {
    EXPECT_EQ(named_references.size(), 2231u);
    EXPECT_EQ(std::ranges::count_if(named_references,
                                    [](const NamedReference& r) { return !r.name.ends_with(';'); }),
              106);
    EXPECT_TRUE(std::ranges::is_sorted(named_references, {}, &NamedReference::name));
    for (const NamedReference& entry : named_references) {
        ASSERT_EQ(find_named_reference(entry.name), &entry) << entry.name;
    }
    EXPECT_EQ(find_named_reference("am"), nullptr);
    EXPECT_EQ(find_named_reference(""), nullptr);
    EXPECT_EQ(find_named_reference("zwnj;")->value, "\xE2\x80\x8C");
}

// The lookup hashes names; a plain search over the table is the reference. Every
// prefix of a name, every name with a byte more and odd bytes are candidates the
// longest-match loop asks for.
TEST(NamedReferences, LookupAgreesWithAPlainSearch) {
    auto plain = [](std::string_view name) -> const NamedReference* {
        auto it = std::ranges::find(named_references, name, &NamedReference::name);
        return it == named_references.end() ? nullptr : &*it;
    };
    std::vector<std::string> candidates = {"", "\0", "\xFF", ";", "&amp;", "AMP;x", std::string(40, 'a')};
    for (const NamedReference& entry : named_references) {
        for (std::size_t n = 0; n < entry.name.size(); ++n) candidates.emplace_back(entry.name.substr(0, n));
        candidates.push_back(std::string(entry.name) + ";");
        candidates.push_back(std::string(entry.name) + "x");
    }
    for (const std::string& name : candidates) ASSERT_EQ(find_named_reference(name), plain(name)) << name;
}

}  // namespace
}  // namespace tavnor::html
