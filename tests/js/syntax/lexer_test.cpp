// The lexer: token texts, string decoding, comments, numbers, Unicode classes, hostile
// bytes, every error text and the token limit at its edge.
#include "js/lexer.h"

#include <gtest/gtest.h>

#include "syntax_support.h"

namespace tavnor::js {
namespace {

using testing::repeat;

// Tokens joined by '|', or "#failed MESSAGE".
std::string tokens(std::string_view source) {
    auto list = lex(source);
    if (!list) return "#failed " + list.error();
    std::string out;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (i) out += '|';
        out += (*list)[i];
    }
    return out;
}

struct Case {
    std::string_view source;
    std::string_view expected;
};

class LexCase : public ::testing::TestWithParam<Case> {};

TEST_P(LexCase, Tokens) {
    EXPECT_EQ(tokens(GetParam().source), GetParam().expected) << GetParam().source;
}

using namespace std::string_view_literals;

INSTANTIATE_TEST_SUITE_P(
    Lexer, LexCase,
    ::testing::Values(
        // Punctuators: three characters first, then two, then one character of any kind.
        Case{"", ""}, Case{"a b\tc\n\r\v\fd", "a|b|c|d"}, Case{"x===y!==z", "x|===|y|!==|z"},
        Case{"====", "===|="}, Case{"!===", "!==|="},
        Case{"a=>b==c!=d<=e>=f&&g||h++i--j+=k-=l",
             "a|=>|b|==|c|!=|d|<=|e|>=|f|&&|g||||h|++|i|--|j|+=|k|-=|l"},
        Case{"a<b>c*d/e%f?g:h", "a|<|b|>|c|*|d|/|e|%|f|?|g|:|h"},
        Case{"({[;,.]})", "(|{|[|;|,|.|]|}|)"}, Case{"&|#@~^\\", "&|||#|@|~|^|\\"},
        Case{"+++", "++|+"}, Case{"=>=", "=>|="},
        // Numbers: digits and at most one dot; no exponent, sign or hexadecimal.
        Case{"1.2.3", "1.2|.|3"}, Case{"1e3", "1|e3"}, Case{"1.", "1."}, Case{".5", ".|5"},
        Case{"0x1F", "0|x1F"}, Case{"9a", "9|a"}, Case{"007", "007"},
        // Identifiers: letters, $, _, Unicode Alphabetic; digits only after the start.
        Case{"$_a9 _ $", "$_a9|_|$"}, Case{"время = 1", "время|=|1"}, Case{"Ⅻx", "Ⅻx"},
        Case{"x١", "x|١"}, Case{"€", "€"}, Case{"日本語", "日本語"}, Case{"𝒜b", "𝒜b"},
        // Unicode white space separates tokens.
        Case{"a\u00A0b\u3000c\u2028d\u0085e\uFEFFf", "a|b|c|d|e|\uFEFF|f"},
        // Strings: apostrophe plus decoded content; only \n, \r, \t are special.
        Case{"'a\\nb'", "'a\nb"}, Case{"\"\\r\\t\"", "'\r\t"}, Case{"'\\q'", "'q"},
        Case{"'\\u0041'", "'u0041"}, Case{"'\\uD800\\uDFFF'", "'uD800uDFFF"}, Case{"'\\0'", "'0"},
        Case{"`${x}`", "'${x}"}, Case{"\"it's\"", "'it's"}, Case{"'a\"b'", "'a\"b"},
        Case{"'\\\\'", "'\\"}, Case{"\"\\\"\"", "'\""}, Case{"`a\\`b`", "'a`b"},
        Case{"'line\nbreak'", "'line\nbreak"}, Case{"''", "'"}, Case{"'\\é'", "'é"},
        Case{"'\\\n'", "'\n"},
        // Comments.
        Case{"a // c\nb", "a|b"}, Case{"a // c", "a"}, Case{"a //", "a"},
        Case{"a /* c */ b", "a|b"}, Case{"a/**/b", "a|b"}, Case{"/*/ */", ""},
        Case{"/* // */x", "x"}, Case{"// /*\nx", "x"}, Case{"a/b", "a|/|b"},
        // Errors.
        Case{"'abc", "#failed string"}, Case{"'abc\\", "#failed escape"},
        Case{"\"abc\\\"", "#failed string"}, Case{"\"\\", "#failed escape"},
        Case{"`", "#failed string"}, Case{"x /*", "#failed comment"},
        Case{"/*/", "#failed comment"}, Case{"/* a * /", "#failed comment"},
        Case{"'a\" ", "#failed string"}));

// Hostile bytes: each byte that does not start valid UTF-8 is a character of its own,
// neither white space nor part of an identifier; strings keep such bytes as they are.
INSTANTIATE_TEST_SUITE_P(HostileBytes, LexCase,
                         ::testing::Values(Case{"a\0b"sv, "a|\0|b"sv}, Case{"\xFF"sv, "\xFF"sv},
                                           Case{"a\xC3"sv, "a|\xC3"sv},
                                           Case{"\xED\xA0\x80"sv, "\xED|\xA0|\x80"sv},
                                           Case{"\xC0\x80"sv, "\xC0|\x80"sv},
                                           Case{"x\xF4\x90\x80\x80"sv, "x|\xF4|\x90|\x80|\x80"sv},
                                           Case{"'\xFF\0\xED\xA0\x80'"sv, "'\xFF\0\xED\xA0\x80"sv},
                                           Case{"\xE2\x82"sv, "\xE2|\x82"sv}));

TEST(Lexer, TokenLimitAtItsEdge) {
    std::string exact = repeat("a ", token_limit - 1) + "a";
    auto ok = lex(exact);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->size(), token_limit);
    // Anything after the 8192nd token fails, even white space or a comment.
    EXPECT_EQ(tokens(exact + "\n"), "#failed token limit");
    EXPECT_EQ(tokens(exact + "//"), "#failed token limit");
    EXPECT_EQ(tokens(exact + " a"), "#failed token limit");
    // White space and comments between tokens do not count.
    EXPECT_TRUE(lex(repeat("a /* c */\n", token_limit - 1) + "a").has_value());
}

TEST(Lexer, LongInputsStayLinear) {
    std::string identifier(1 << 20, 'q');
    auto one = lex(identifier);
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front().size(), identifier.size());
    EXPECT_EQ(tokens("'" + std::string(1 << 20, '\\')),
              "#failed string");  // 2^19 escaped backslashes
    EXPECT_EQ(tokens("/*" + std::string(1 << 20, '*')), "#failed comment");
    EXPECT_EQ(tokens(std::string(1 << 20, ' ')), "");
}

TEST(Lexer, IdentifierStart) {
    EXPECT_TRUE(starts_identifier("a"));
    EXPECT_TRUE(starts_identifier("$"));
    EXPECT_TRUE(starts_identifier("_x"));
    EXPECT_TRUE(starts_identifier("время"));
    EXPECT_FALSE(starts_identifier("1a"));
    EXPECT_FALSE(starts_identifier("'a"));
    EXPECT_FALSE(starts_identifier(""));
    EXPECT_FALSE(starts_identifier("١"));
    EXPECT_FALSE(starts_identifier("\xFF"));
}

}  // namespace
}  // namespace tavnor::js
