// JSON bodies into values: every value kind, numbers at their limits, the depth
// limit at its edge, invalid texts and lone surrogates.
#include <cmath>
#include <limits>

#include "async_support.h"

namespace tavnor::js::testing {
namespace {

std::string parsed(const std::string& text, Budgets budgets = page_budgets) {
    Engine engine(budgets);
    auto value = parse_json(engine, text);
    return value ? describe(*value) : "error: " + value.error();
}

std::string nested(std::size_t levels, const std::string& inner) {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

std::string nested_objects(std::size_t levels, const std::string& inner) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"k\":";
    return text + inner + std::string(levels, '}');
}

TEST(Json, EveryValueKind) {
    const std::vector<Case> cases = {
        {"null", "Undefined"},
        {"true", "Bool true"},
        {"false", "Bool false"},
        {"1.5", "Number 1.5"},
        {" \t\n\r7 ", "Number 7"},
        {R"("a\"b\\c\/\n\u00e9")", "String a\"b\\c/\né"},
        {R"("\ud83d\ude00")", "String 😀"},
        {"\"😀\"", "String 😀"},
        {"[]", "Array[]"},
        {"{}", "Object{}"},
        {R"([1, "x", null, [true]])", "Array[Number 1, String x, Undefined, Array[Bool true]]"},
        {R"({"b": 1, "a": {"c": []}})", "Object{a: Object{c: Array[]}, b: Number 1}"},
        {R"({"a": 1, "a": 2})", "Object{a: Number 2}"},
        {R"({"": 0})", "Object{: Number 0}"},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.script), c.expected) << c.script;
}

TEST(Json, NumbersAtTheirLimits) {
    // The nearest double to the text, sign of zero included.
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<std::string, double>> cases = {
        {"-0", -0.0},
        {"-0.0", -0.0},
        {"0", 0.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"4.9e-324", 4.9e-324},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"9007199254740993", 9007199254740992.0},
        {"-9223372036854775808", -9223372036854775808.0},
        {"18446744073709551615", 18446744073709551615.0},
        {"18446744073709551616", 18446744073709551616.0},
        {"0.1", 0.1},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        {"8.98846567431158e307", 8.98846567431158e307},
        {"1E2", 100.0},
        {"-1.5e+1", -15.0},
    };
    for (const auto& [text, expected] : cases) {
        Engine engine;
        auto value = parse_json(engine, text);
        ASSERT_TRUE(value) << text;
        const Value::Number* number = value->get_if<Value::Number>();
        ASSERT_NE(number, nullptr) << text;
        EXPECT_EQ(number->value, expected) << text;
        EXPECT_EQ(std::signbit(number->value), std::signbit(expected)) << text;
    }
}

TEST(Json, DepthLimitAtItsEdge) {
    // The top value is at depth 0; the number inside 32 arrays is at depth 32.
    EXPECT_EQ(parsed(nested(32, "1")).substr(0, 12), "Array[Array[");
    EXPECT_EQ(parsed(nested(33, "1")), "error: JSON depth limit");
    // 33 empty arrays: the innermost is at depth 32.
    EXPECT_EQ(parsed(nested(33, "")).substr(0, 12), "Array[Array[");
    EXPECT_EQ(parsed(nested(34, "")), "error: JSON depth limit");
    EXPECT_EQ(parsed(nested_objects(32, "null")).substr(0, 12), "Object{k: Ob");
    EXPECT_EQ(parsed(nested_objects(33, "null")), "error: JSON depth limit");
    EXPECT_EQ(parsed(nested_objects(34, "{}")), "error: JSON depth limit");
    // As deep as a 64 KiB body can nest: no stack is walked that deep.
    EXPECT_EQ(parsed(nested(32768, "")), "error: JSON depth limit");
    EXPECT_EQ(parsed(std::string(65536, '[')), "error: JSON depth limit");
}

TEST(Json, InvalidTexts) {
    const std::vector<std::string> texts = {
        "",
        " ",
        "[1,]",
        "{\"a\":1,}",
        "{'a': 1}",
        "{a: 1}",
        "[1] x",
        "[1] [2]",
        "tru",
        "nul",
        "01",
        "+1",
        ".5",
        "1.",
        "NaN",
        "Infinity",
        "[1 2]",
        "{\"a\" 1}",
        "\"a",
        "\"\x01\"",
        "\"\t\"",
        "\"\xff\"",
        "\"\xc3\"",
        "/*c*/1",
        "1 // c",
        "\"\\x41\"",
        "\"\\u12\"",
        // Lone surrogates.
        R"("\ud800")",
        R"("\udc00")",
        R"("\ud800x")",
        R"("\ud800\u0041")",
        R"("\ude00\ud83d")",
    };
    for (const std::string& text : texts)
        EXPECT_EQ(parsed(text), "error: Invalid JSON response") << text;
    // Syntax is checked first: a malformed text is invalid even where converting
    // its start would have failed otherwise.
    EXPECT_EQ(parsed(nested(33, "1") + "x"), "error: Invalid JSON response");
}

TEST(Json, MemoryPerValue) {
    // 80 bytes per value plus each string's length.
    Budgets small = page_budgets;
    small.memory = 3 * 80 + 2;
    EXPECT_EQ(parsed(R"(["a", "b"])", small), "Array[String a, String b]");
    small.memory = 3 * 80 + 1;
    EXPECT_EQ(parsed(R"(["a", "b"])", small), "error: memory limit");
    small.memory = 2 * 80 + 2;
    EXPECT_EQ(parsed(R"({"ab": 1})", small), "Object{ab: Number 1}");
    small.memory = 2 * 80 + 1;
    EXPECT_EQ(parsed(R"({"ab": 1})", small), "error: memory limit");
    // One string over 65,536 bytes.
    // Built in place: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string(n, c).
    auto quoted = [](std::size_t n) {
        std::string text(n + 2, 's');
        text.front() = text.back() = '"';
        return text;
    };
    EXPECT_EQ(parsed(quoted(65536)).substr(0, 8), "String s");
    EXPECT_EQ(parsed(quoted(65537)), "error: memory limit");
}

}  // namespace
}  // namespace tavnor::js::testing
