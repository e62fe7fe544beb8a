// Layout values: lengths, sums, clamp, colours, four-side edges, the
// visually-hidden clip test and default displays.
#include "layout/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "css/cascade/cascade.h"

namespace tavnor::layout {
namespace {

// The cases below show what each number feeds: 50% of 300 is 150, 1.5em of 20 is 30, 5vw of 1000
// is 50 and 10vh of 800 is 80. A rem does not read the context: 2rem is 32, so 16 each.
constexpr LengthContext ctx{300, 20, 1000, 800};

struct LengthCase {
    const char* text;
    // Empty means the text is refused, which differs from a length of 0.
    std::optional<float> px;
};

TEST(Length, UnitsNumbersAndClamping) {
    // Results are held to a million either way, even where the product leaves float range, as 1e38
    // times 16 does. A number too large to read, such as 1e400, is refused instead. Units match in
    // lower case only, and a bare number counts as pixels.
    const LengthCase cases[] = {
        {" 12px ", 12},
        {"1.5em", 30},
        {"2rem", 32},
        {"50%", 150},
        {"10vh", 80},
        {"100svh", 800},
        {"100dvh", 800},
        {"5vw", 50},
        {"3", 3},
        {"0", 0},
        {"-5px", -5},
        {"+4px", 4},
        {".5px", 0.5f},
        {"1e2px", 100},
        {"1e9px", 1'000'000},
        {"-1e9", -1'000'000},
        {"1e38rem", 1'000'000},
        {"1e400px", std::nullopt},
        {"infpx", std::nullopt},
        {"NaNpx", std::nullopt},
        {"nan", std::nullopt},
        {"10PX", std::nullopt},
        {"px", std::nullopt},
        {"%", std::nullopt},
        {"12pt", std::nullopt},
        {"auto", std::nullopt},
        {"", std::nullopt},
        {"1 px", 1},
        {"+-1px", std::nullopt},
        {"\xC2\xA0"
         "7px\xE3\x80\x80",
         7},  // no-break space and ideographic space trim too
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(length(c.text, ctx), c.px) << '"' << c.text << '"';
    }
}

TEST(Length, CalcAndClamp) {
    // A sum has exactly two terms joined by plus or minus. In clamp, 5vw is 50 and is cut to 40,
    // while 2vw is 20 and stays; 50% - 10px is 150 - 10 = 140. Text after the third part is
    // ignored.
    const LengthCase cases[] = {
        {"calc(100% - 20px)", 280},
        {"calc(100%-20px)", std::nullopt},  // the operator needs white space around it
        {"calc(1px + 2px + 3px)", std::nullopt},
        {"calc(10px * 2)", std::nullopt},
        {"calc(1e9px + 1e9px)", 2'000'000},  // each term is clamped, the sum is not
        {"calc()", std::nullopt},
        {"calc(", std::nullopt},
        {"clamp(10px, 5vw, 40px)", 40},
        {"clamp(10px, 2vw, 40px)", 20},
        {"clamp(50px, 10px, 20px)", 50},          // the minimum wins when it exceeds the maximum
        {"clamp(1px, 50% - 10px, 1000px)", 140},  // a part may be a sum
        {"clamp(1px,2px,3px,garbage)", 2},
        {"clamp(1px, 2px)", std::nullopt},
        {"clamp(1px, calc(2px), 3px)", std::nullopt},
        {"clamp(1px, x, 3px)", std::nullopt},
        {"calc(clamp(1px,5px,9px) + 1px)", 6},
    };
    for (const LengthCase& c : cases) {
        EXPECT_EQ(length(c.text, ctx), c.px) << '"' << c.text << '"';
    }
    // length_sum reads the inside of a calc without its brackets; a single term is not a sum and
    // gives nothing.
    EXPECT_EQ(length_sum("10px - 4px", ctx), 6);
    EXPECT_EQ(length_sum("10px", ctx), std::nullopt);
    EXPECT_EQ(length_sum("10px -- 4px", ctx), std::nullopt);
}

TEST(Length, HostileTextNeverOverflows) {
    // Deeply nested functions stop being read after a level or two, whatever the depth.
    std::string nested;
    // The brackets balance, so a missing one is not the reason for the refusal. Recursion that
    // followed every level could run out of stack.
    for (int i = 0; i < 100'000; ++i) nested += "calc(";
    nested += "1px";
    for (int i = 0; i < 100'000; ++i) nested += ")";
    EXPECT_EQ(length(nested, ctx), std::nullopt);
    // Every part between these commas is empty, and an empty part is no length.
    EXPECT_EQ(length("clamp(" + std::string(100'000, ',') + ")", ctx), std::nullopt);
}

struct ColorCase {
    const char* text;
    std::optional<render::Color> color;
};

TEST(Color, HexFormsAndTheNineNames) {
    // Three or four digits are doubled, so the 8 in #0f08 becomes 0x88, which is 136; without an
    // alpha part the colour is opaque. Other digit counts are refused, as is a bad digit in a good
    // count. Names ignore case and outer spaces.
    const ColorCase cases[] = {
        {"#FFF", render::Color{255, 255, 255, 255}},
        {"#0f08", render::Color{0, 255, 0, 136}},
        {"#12345", std::nullopt},
        {"#123456", render::Color{0x12, 0x34, 0x56, 255}},
        {"#12345678", render::Color{0x12, 0x34, 0x56, 0x78}},
        {"#12g", std::nullopt},
        {"#123456789", std::nullopt},
        {"#123456789abcdef", std::nullopt},
        {"#", std::nullopt},
        {"  Red ", render::Color{255, 0, 0, 255}},
        {"grey", render::Color{128, 128, 128, 255}},
        {"green", render::Color{0, 128, 0, 255}},
        {"transparent", render::Color{0, 0, 0, 0}},
        {"RebeccaPurple", render::Color{102, 51, 153, 255}},
        {"orange", std::nullopt},
        {"rgb(1, 2, 3)", std::nullopt},
        {"hsl(0 0% 0%)", std::nullopt},
    };
    for (const ColorCase& c : cases) {
        EXPECT_EQ(color(c.text), c.color) << '"' << c.text << '"';
    }
}

// Properties are set in the order given. The callers pass string literals, so the text outlives
// the style however it is stored.
css::ComputedStyle style_of(std::initializer_list<std::pair<const char*, const char*>> values) {
    css::ComputedStyle style;
    for (const auto& [name, value] : values) style.values.set(name, value);
    return style;
}

TEST(Edges, ShorthandExpansionAndSideOverrides) {
    struct Case {
        css::ComputedStyle style;
        Edges expected;
    };
    // Sides run top, right, bottom, left. With three values the left copies the right, and a fifth
    // is ignored. A side's own property beats the shorthand, and a side without a usable length is
    // 0. A percentage takes the context's 300 for the top too, hence 150.
    const Case cases[] = {
        {style_of({{"margin", "10px"}}), {10, 10, 10, 10}},
        {style_of({{"margin", "10px 20px"}}), {10, 20, 10, 20}},
        {style_of({{"margin", "1px 2px 3px"}}), {1, 2, 3, 2}},
        {style_of({{"margin", "1px 2px 3px 4px 5px"}}), {1, 2, 3, 4}},
        {style_of({{"margin", "10px 20px"}, {"margin-left", "5px"}}), {10, 20, 10, 5}},
        {style_of({{"margin", "auto"}}), {0, 0, 0, 0}},
        {style_of({{"margin", "0 auto"}}), {0, 0, 0, 0}},  // auto drops out: one value left
        {style_of({{"margin-top", "50%"}, {"margin-bottom", "bad"}}), {150, 0, 0, 0}},
        {style_of({}), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edges(StyleRef(&c.style), "margin", ctx), c.expected);
    }
    // A StyleRef without a style gives zero edges rather than an error.
    EXPECT_EQ(edges(StyleRef(), "padding", ctx), (Edges{0, 0, 0, 0}));
}

TEST(ClippedOut, VisuallyHiddenPatterns) {
    struct Case {
        const char* property;
        const char* value;
        bool clipped;
    };
    // An inset hides the box once two opposite sides add up to 100%: 10% 50% gives 100 across,
    // while 10% 49% gives only 98. Pixel insets are not counted, as the box's size is not known
    // here. A rect needs four values, all zero.
    const Case cases[] = {
        {"clip", "rect(0 0 0 0)", true},
        {"clip", "rect(0px,0px,0px,0px)", true},
        {"clip", "rect(0, 0, 0, 0)", true},
        {"clip", "rect(0 0 1px 0)", false},
        {"clip", "rect(0 0 0)", false},
        {"clip-path", "inset(50%)", true},
        {"clip-path", "inset(10% 49%)", false},
        {"clip-path", "inset(10% 50%)", true},
        {"clip-path", "inset(60% 0% 40% 0%)", true},
        {"clip-path", "inset(10% 20% 30%)", false},
        {"clip-path", "inset(50px)", false},
        {"clip-path", "inset(50% 50% 50% 50% 50%)", false},
        {"clip-path", "circle(0)", false},
    };
    for (const Case& c : cases) {
        const css::ComputedStyle style = style_of({{c.property, c.value}});
        EXPECT_EQ(clipped_out(StyleRef(&style)), c.clipped) << c.property << ": " << c.value;
    }
    // No style means nothing is clipped.
    EXPECT_FALSE(clipped_out(StyleRef()));
}

TEST(DefaultDisplay, ByElementName) {
    // Heading h5 gets the same inline answer as span, so a page relies on its style sheet to make
    // it a block.
    EXPECT_EQ(default_display("h5"), "inline");
    EXPECT_EQ(default_display("section"), "block");
    EXPECT_EQ(default_display("template"), "none");
    // The document node has a name of its own and is laid out as a block.
    EXPECT_EQ(default_display("#document"), "block");
    EXPECT_EQ(default_display("DIV"), "inline");  // names match exactly
    EXPECT_EQ(default_display("span"), "inline");
}

}  // namespace
}  // namespace tavnor::layout
