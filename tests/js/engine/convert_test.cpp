// Number text both ways, truth, and the Unicode operations behind strings.
#include <cmath>
#include <limits>

#include "js/convert_number.h"
#include "js/unicode.h"
#include "run_script.h"

namespace tavnor::js::testing {
namespace {

// Checks the conversions behind script values, mostly by direct calls without a page. number_text
// and parse_number are tested as a pair, since text made from a number must read back as the same
// number, and then parse_number alone on text that scripts may supply. After that come truth,
// text, number and equality for the different kinds of value, and the string helpers, the last of
// them through short scripts too.
TEST(Convert, NumberTextIsTheShortestRoundTripWithoutExponent) {
    const double inf = std::numeric_limits<double>::infinity();
    // The largest double has 17 significant digits followed by 292 zeros, 309 digits in all. The
    // last literal is 2^53 + 1, which a double cannot hold, so it is already 9007199254740992
    // before the conversion.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {1e308, "1" + std::string(308, '0')},
        {1.7976931348623157e308, "17976931348623157" + std::string(292, '0')},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {1e-7, "0.0000001"},
        {123.0, "123"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::nan(""), "NaN"},
        {inf, "inf"},
        {-inf, "-inf"},
        {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(number_text(value), text);
        // NaN is not equal to itself, so comparing it would fail. -0 does equal 0, so its sign is
        // checked by the text alone.
        if (!std::isnan(value)) {
            EXPECT_EQ(parse_number(text), value) << text;
        }
    }
}

TEST(Convert, TextReadsAsADecimalNumberOrNaN) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::string, double>> numbers = {
        {"+5", 5},      {"5.", 5},      {".5", 0.5},  {"1e+3", 1000},
        {"1E-2", 0.01}, {"-0", -0.0},   {"inf", inf}, {"-Infinity", -inf},
        {"INF", inf},   {"1e400", inf}, {"007", 7},
    };
    for (const auto& [text, value] : numbers) EXPECT_EQ(parse_number(text), value) << text;
    // The whole text must be a number: spaces are not trimmed, a digit is needed besides sign,
    // point or exponent, and digits outside ASCII are refused.
    for (std::string text : {"", " 1", "1 ", "+", "-", ".", "e5", "1e", "0x10", "1_0", "nan(1)",
                             "++1", "infinit", "١"})
        EXPECT_TRUE(std::isnan(parse_number(text))) << text;
    EXPECT_TRUE(std::isnan(parse_number("NaN")));
    EXPECT_TRUE(std::isnan(parse_number("-nan")));
}

TEST(Convert, TruthAndTextOfEveryKind) {
    const std::vector<std::pair<Value, bool>> truths = {
        {Value(), false},
        {Value::boolean(false), false},
        {Value::number(0), false},
        {Value::number(-0.0), false},
        {Value::number(std::nan("")), false},
        {Value::string(""), false},
        {Value::number(2), true},
        {Value::string("0"), true},
        {Value::Style{}, true},
        {Value::Promise{}, true},
    };
    for (const auto& [value, expected] : truths)
        EXPECT_EQ(truth(value), expected) << kind_name(value.kind());
    EXPECT_EQ(string(Value()), "null");
    EXPECT_EQ(string(Value::ClassList{}), "[object Object]");
    EXPECT_TRUE(std::isnan(number(Value::NodeRef{})));
    // null counts as 0 here, while a node gives NaN.
    EXPECT_EQ(number(Value()), 0);
    // Kinds that are never equal, themselves included.
    for (const Value& v : {Value(Value::Style{}), Value(Value::ClassList{}), Value(Value::Event{}),
                           Value(Value::Builtin{})})
        EXPECT_FALSE(equal(v, v)) << kind_name(v.kind());
}

TEST(Unicode, LengthsTrimsAndCaseMappingFollowUnicode) {
    // Five letters count one unit each and the emoji, a surrogate pair in UTF-16, counts two.
    EXPECT_EQ(utf16_length("héllo😀"), 7u);
    EXPECT_EQ(utf16_length(""), 0u);
    // A byte that is not valid UTF-8 still counts as one unit.
    EXPECT_EQ(utf16_length("\xff"), 1u);
    EXPECT_EQ(trim("\u3000\u00a0 a b\n\u2029"), "a b");
    EXPECT_EQ(trim("\u200b a"), "\u200b a");  // ZERO WIDTH SPACE is not White_Space
    EXPECT_EQ(trim(" \t "), "");
    // Mapping can change the length, as ß becomes SS, so the result cannot be written over the
    // input in place.
    EXPECT_EQ(map_case("straße", js::Case::Upper), "STRASSE");
    EXPECT_EQ(map_case("İ", js::Case::Lower), "i\u0307");
    // The lower case of sigma depends on its position: the one ending the word becomes ς, the
    // first one σ.
    EXPECT_EQ(map_case("ΣΑΣ", js::Case::Lower), "σας");
    EXPECT_EQ(map_case("", js::Case::Upper), "");

    // trim ignores extra arguments, but an unknown method without arguments is reported as a
    // missing argument.
    const std::vector<Case> cases = {
        {"r = '  a '.trim()", "String a"},           {"r = 'ǆ'.toUpperCase()", "String Ǆ"},
        {"r = 'x'.trim(1, 2)", "String x"},          {"r = 'x'.foo()", "error: missing argument"},
        {"r = 'x'.foo(1)", "error: unknown method"},
    };
    for (const auto& c : cases) {
        Page page;
        EXPECT_EQ(page.result(c.script), c.expected) << c.script;
    }
}

}  // namespace
}  // namespace tavnor::js::testing
