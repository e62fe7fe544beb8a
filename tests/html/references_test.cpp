// Character references: numeric ranges and replacements, named references with the
// longest-match and attribute rules, and the table itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
    // at the end of the input, and names that only start like a whole one
    {"x&", T, "x&", ""},
    {"x&amp", T, "x&", "1:missing-semicolon-after-character-reference"},
    {"x&amp;", T, "x&", ""},
    {"&amp;;", T, "&;", ""},
    {"&notin", T, "\xC2\xACin", "0:missing-semicolon-after-character-reference"},
    {"&notit;", A, "&notit;", ""},
    {"&not;it", A, "\xC2\xACit", ""},
    {"&amp=1&amp;x=2", A, "&amp=1&x=2", ""},
    {"&AMP;&Amp;", T, "&&Amp;", ""},
    {"&nbsp;&lt;&gt;&quot;&mdash;", T, "\xC2\xA0<>\"\xE2\x80\x94", ""},
    {"&#8217;&#x2019;&#X2019", T, "\xE2\x80\x99\xE2\x80\x99\xE2\x80\x99",
     "15:missing-semicolon-after-character-reference"},
    {"&#x7F;&#x80;&#x9F;&#xA0;", T, "\x7F\xE2\x82\xAC\xC5\xB8\xC2\xA0", ""},
    {"&#55295;&#57344;&#1114111;", T, "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", ""},
    {"&#xDFFF;&#1114112;", T, "\xEF\xBF\xBD\xEF\xBF\xBD",
     "0:invalid-numeric-character-reference 8:invalid-numeric-character-reference"},
    // a run of letters longer than any name, with and without its ';'
    {"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", T, "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", ""},
    {"&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", T, "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", ""},
    {"&ampxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;", T,
     "&xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;", "0:missing-semicolon-after-character-reference"},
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

// A whole name with its ';' is decoded by one lookup; anything else by the longest
// match. Every name of the table, followed by a letter and at the end of the
// input, in text and in attribute values, must give what the table says.
TEST(References, EveryNameOfTheTable) {
    for (const NamedReference& entry : named_references) {
        const bool legacy = !entry.name.ends_with(';');
        for (std::string_view follow : {"y", ""}) {
            std::string input = "x&";
            input.append(entry.name).append(follow);
            std::string decoded = "x";
            decoded.append(entry.value).append(follow);
            for (ReferenceContext context : {T, A}) {
                Diagnostics diagnostics(10);
                auto out = references(input, context, diagnostics, 0, 1 << 20);
                ASSERT_TRUE(out.has_value()) << input;
                // A legacy name followed by a letter stays as written in attributes.
                const bool kept = legacy && context == A && !follow.empty();
                EXPECT_EQ(*out, kept ? input : decoded) << input;
                EXPECT_EQ(testing::print(diagnostics.errors()),
                          legacy && !kept ? "1:missing-semicolon-after-character-reference" : "")
                    << input;
            }
        }
    }
}

// The copy between references works in blocks of sixteen bytes: references and
// run ends at every position around and across those blocks.
TEST(References, AroundCopyBlocks) {
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t after = 0; after <= 40; after += 3) {
            const std::string a(before, 'a');
            const std::string b(after, 'b');
            for (ReferenceContext context : {T, A}) {
                Diagnostics diagnostics(10);
                auto out =
                    references(a + "&lt;" + b + "&gt;" + a, context, diagnostics, 0, 1 << 20);
                ASSERT_TRUE(out.has_value());
                EXPECT_EQ(*out, a + "<" + b + ">" + a) << before << " " << after;
                out = references(b + "&" + a, context, diagnostics, 0, 1 << 20);
                ASSERT_TRUE(out.has_value());
                EXPECT_EQ(*out, b + "&" + a) << before << " " << after;
                EXPECT_TRUE(diagnostics.errors().empty());
            }
        }
    }
}

// Where eight bytes may be read from a name, a short one with its ';' is found
// from one load: the run's end, not the readable memory, must bound it. Every case
// and every name of the table, cut at each length and followed in memory by more
// ';', must decode as an exact copy with nothing readable past it does.
TEST(References, LoadsPastTheRunEnd) {
    std::vector<std::string> inputs;
    for (const Case& c : cases) inputs.emplace_back(c.input);
    for (const NamedReference& entry : named_references) {
        std::string& input = inputs.emplace_back("&");
        input.append(entry.name);
    }
    std::string scratch;
    for (const std::string& input : inputs) {
        const std::string memory = input + ";;;;;;;;;;;;;;;;";
        for (std::size_t cut = 0; cut <= input.size(); ++cut) {
            const std::string_view run(memory.data(), cut);
            for (ReferenceContext context : {T, A}) {
                Diagnostics loaded(10);
                auto out = decode_references(run, 0, memory.data() + memory.size(), context, loaded,
                                             0, 1 << 20, scratch);
                Diagnostics exact(10);
                auto expected = references(std::string(run), context, exact, 0, 1 << 20);
                ASSERT_TRUE(out.has_value() && expected.has_value()) << run;
                EXPECT_EQ(*out, *expected) << run;
                EXPECT_EQ(testing::print(loaded.errors()), testing::print(exact.errors())) << run;
            }
        }
    }
}

// Every entry's value fits the room the decoder keeps: no reference decodes to
// more than a quarter above its own length ('&' and name), and the value of a
// short name is written in one packed store.
TEST(NamedReferences, ValuesFitTheDecodersRoom) {
    for (const NamedReference& entry : named_references) {
        EXPECT_LE(4 * entry.value.size(), 5 * (entry.name.size() + 1)) << entry.name;
        ASSERT_LE(entry.value.size(), packed_name_bytes) << entry.name;
    }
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
    std::vector<std::string> candidates = {
        "", "\0", "\xFF", ";", "&amp;", "AMP;x", std::string(40, 'a')};
    for (const NamedReference& entry : named_references) {
        for (std::size_t n = 0; n < entry.name.size(); ++n)
            candidates.emplace_back(entry.name.substr(0, n));
        candidates.push_back(std::string(entry.name) + ";");
        candidates.push_back(std::string(entry.name) + "x");
    }
    for (const std::string& name : candidates) {
        ASSERT_EQ(find_named_reference(name), plain(name)) << name;
        // Names of up to eight bytes are also found by their packed bytes.
        if (!name.empty() && name.size() <= packed_name_bytes &&
            name.find('\0') == std::string::npos) {
            const PackedMatch match = find_packed_named_reference(pack_name(name));
            ASSERT_EQ(match.entry, plain(name)) << name;
            if (match.entry != nullptr) {
                EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&match.value),
                                           match.entry->value.size()),
                          match.entry->value);
                EXPECT_EQ(match.value >> (8 * match.entry->value.size()), 0u) << name;
            }
        }
    }
}

}  // namespace
}  // namespace tavnor::html
