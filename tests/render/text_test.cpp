// Measuring and drawing text: limits, rounded advances, fallback fonts, the
// frame's text budget, clipping and the glyph cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::primary_only_renderer;
using testing::standard_renderer;
using testing::text;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Columns of the frame holding any ink.
std::vector<bool> inked_columns(const Frame& f) {
    // One flag per column. Any non-zero alpha counts, so a faint antialiased edge is ink too.
    std::vector<bool> inked(f.width, false);
    for (std::uint32_t y = 0; y < f.height; ++y)
        for (std::uint32_t x = 0; x < f.width; ++x) inked[x] = inked[x] || f.pixel(x, y)[3] != 0;
    return inked;
}

// Looks at columns x0 up to but not including x1; an x1 beyond the frame is cut to its width.
bool any_ink(const Frame& f, std::uint32_t x0, std::uint32_t x1) {
    const auto inked = inked_columns(f);
    for (std::uint32_t x = x0; x < x1 && x < f.width; ++x)
        if (inked[x]) return true;
    return false;
}

TEST(Measure, EmptyTextIsZero) {
    EXPECT_EQ(standard_renderer().measure("", 16).value(), 0.0f);
}

TEST(Measure, LimitsAreTextLimit) {
    const std::string over_long(max_text_bytes + 1, 'a');
    const std::string longest(max_text_bytes, 'a');
    // Both ends of the size range are inclusive: 1 and 256 pass, 0.5 and 257 fail. A text of
    // exactly max_text_bytes passes and one byte more fails.
    struct Case {
        std::string_view text;
        float size;
        bool ok;
    } cases[] = {{"a", 0.5f, false},     {"a", 257, false},
                 {"a", nan, false},      {"a", std::numeric_limits<float>::infinity(), false},
                 {over_long, 16, false}, {"a", 1, true},
                 {"a", 256, true},       {longest, 16, true}};
    for (const Case& c : cases) {
        auto width = standard_renderer().measure(c.text, c.size);
        EXPECT_EQ(width.has_value(), c.ok) << c.text.size() << " bytes at " << c.size;
        if (!width) {
            EXPECT_EQ(width.error(), ErrorKind::TextLimit);
        }
    }
}

TEST(Measure, SumOfRoundedUpAdvances) {
    Renderer& r = standard_renderer();
    for (float size : {9.0f, 13.5f, 16.0f, 31.7f}) {
        const float i = r.measure("i", size).value();
        // A width equal to its own ceiling is a whole number, so the advance has already been
        // rounded up.
        EXPECT_EQ(i, std::ceil(i)) << size;
        EXPECT_EQ(r.measure("ii", size).value(), 2 * i) << size;
        // Adds the characters one at a time; "é" is two bytes but one character. Exact float
        // comparison works because whole-number advances add without rounding error.
        float sum = 0;
        for (std::string_view c : {"W", "o", "r", "l", "d", "\n", "é"})
            sum += r.measure(c, size).value();
        EXPECT_EQ(r.measure("World\né", size).value(), sum)
            << size;  // no kerning, line feed counts
    }
    // DejaVu Sans's "i" advances 569 of 2048 units: 4.45 px at 16 px rounds up to 5.
    EXPECT_EQ(r.measure("i", 16).value(), 5.0f);
}

TEST(Measure, MalformedUtf8CountsOneReplacementPerBrokenSequence) {
    Renderer& r = standard_renderer();
    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    const float replacement = r.measure("\xEF\xBF\xBD", 16).value();
    EXPECT_EQ(r.measure("\xFF", 16).value(), replacement);
    // E4 B8 are the first two of the three bytes of "中" (E4 B8 AD). They must count once together,
    // not once per byte.
    EXPECT_EQ(r.measure("\xE4\xB8", 16).value(), replacement);  // a truncated 3-byte sequence
    // C0 can never start a valid UTF-8 sequence, and the valid "a" before it must keep its own
    // width.
    EXPECT_EQ(r.measure("a\xC0", 16).value(), r.measure("a", 16).value() + replacement);
}

TEST(Fonts, MissingCjkFallsBackToMissingGlyphBoxes) {
    Renderer& r = primary_only_renderer();
    EXPECT_EQ(r.font_count(), 1u);
    EXPECT_EQ(r.font_index(U'中'), 0u);
    // Both ideographs measure as the missing glyph.
    EXPECT_EQ(r.measure("中", 16).value(), r.measure("文", 16).value());
    EXPECT_GT(r.measure("中", 16).value(), 0);
    // A character without a glyph must still leave a visible mark, not a blank gap.
    auto frame = r.render(60, 24, {text("中文", 2, 2, 16)});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(any_ink(*frame, 0, 60));
}

TEST(Fonts, LatinAndChineseUseTwoFonts) {
    // Without such a font the index of "中" is 0 and the checks below would fail because of the
    // machine, not the code.
    if (!testing::cjk_font_installed())
        GTEST_SKIP() << "no font for Chinese is installed (fonts-noto-cjk)";
    Renderer& r = standard_renderer();
    EXPECT_EQ(r.font_index(U'a'), 0u);
    EXPECT_GT(r.font_index(U'中'), 0u);
    EXPECT_EQ(r.font_index(U'\U0010FFFD'), 0u);  // covered by nobody
    const float latin = r.measure("ab", 16).value();
    const float chinese = r.measure("中文", 16).value();
    EXPECT_EQ(chinese, 32.0f);  // full-width ideographs: one em each
    EXPECT_EQ(r.measure("ab中文", 16).value(), latin + chinese);

    // One line: Latin ink first, then the ideographs, all within the first line box.
    auto frame = r.render(80, 40, {text("ab中文", 0, 0, 16)});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(any_ink(*frame, 0, static_cast<std::uint32_t>(latin)));
    // Starts two pixels to the right of the Latin advance, so that ink spilling over from the "b"
    // cannot pass for an ideograph. The casts lose nothing, as the widths are whole numbers.
    EXPECT_TRUE(any_ink(*frame, static_cast<std::uint32_t>(latin) + 2,
                        static_cast<std::uint32_t>(latin + chinese)));
    // A 16 px line is about 18.6 px tall, so row 24 leaves some slack. Ink below it would mean
    // that the second font sits too low or that the text broke into two lines.
    for (std::uint32_t y = 24; y < 40; ++y)
        for (std::uint32_t x = 0; x < 80; ++x) ASSERT_EQ(frame->pixel(x, y)[3], 0) << x << "," << y;
    // The ideographs are real glyphs, not the primary font's boxes.
    auto boxes = primary_only_renderer().render(80, 40, {text("ab中文", 0, 0, 16)});
    EXPECT_NE(frame->pixels, boxes->pixels);
}

TEST(TextCommand, ChecksAreTextLimit) {
    const std::string over_long(max_text_bytes + 1, 'a');
    // The over-long text stands at y -10,000, far above the 16 px frame, so its length must be
    // refused even though none of it could be seen.
    const Command bad[] = {text("a", 0, 0, 0.5f), text("a", 0, 0, 300), text("a", nan, 0, 16),
                           text("a", 0, std::numeric_limits<float>::infinity(), 16),
                           text("a", 0, 0, nan), text(over_long, 0, -10'000, 16),
                           // The check comes before the transparency test.
                           Command::Text{"a", 0, 0, 0.5f, {0, 0, 0, 0}}};
    for (const Command& c : bad) {
        auto frame = standard_renderer().render(16, 16, {c});
        ASSERT_FALSE(frame);
        EXPECT_EQ(frame.error(), ErrorKind::TextLimit);
    }
}

TEST(TextCommand, BudgetCountsOnlyVisibleCharacters) {
    const std::string sixty_thousand(60'000, 'x');
    // Exactly at the length limit, so when this text is refused below, the cause is the frame's
    // budget and not the length check.
    const std::string longest(max_text_bytes, 'x');
    Renderer& r = standard_renderer();
    // One run of 60,000 fits and two do not, so the budget is below 120,000; the last case needs
    // at least 100,000. A run counts in full once it is visible, although only a few of its
    // characters fit into 64 px. At y -40 a 16 px line ends well above the frame, and 65 lies just
    // past the 64 px edge.
    struct Case {
        const char* name;
        std::vector<Command> commands;
        bool ok;
    } cases[] = {
        {"two visible runs of 60,000",
         {text(sixty_thousand, 0, 0), text(sixty_thousand, 0, 0)},
         false},
        {"first above the clip", {text(sixty_thousand, 0, -40), text(sixty_thousand, 0, 0)}, true},
        {"first below the clip", {text(sixty_thousand, 0, 65), text(sixty_thousand, 0, 0)}, true},
        {"first right of the clip",
         {text(sixty_thousand, 65, 0), text(sixty_thousand, 0, 0)},
         true},
        {"first transparent",
         {Command::Text{sixty_thousand, 0, 0, 16, {0, 0, 0, 0}}, text(sixty_thousand, 0, 0)},
         true},
        {"1 MiB above the clip", {text(longest, 0, -40)}, true},
        {"1 MiB visible", {text(longest, 0, 0)}, false},
        {"multi-byte characters count once",
         {text(
             std::string(50'000, 'x') +
                 [] {
                     std::string s;
                     // Each "é" is two bytes, so the whole text has 150,000 bytes but 100,000
                     // characters. A budget counted in bytes would refuse it, since even 120,000
                     // is too much.
                     for (int i = 0; i < 50'000; ++i) s += "é";
                     return s;
                 }(),
             0, 0)},
         true},
    };
    for (const Case& c : cases) {
        auto frame = r.render(64, 64, c.commands);
        EXPECT_EQ(frame.has_value(), c.ok) << c.name;
        if (!frame) {
            EXPECT_EQ(frame.error(), ErrorKind::TextLimit) << c.name;
        }
    }
}

TEST(TextCommand, OpaqueTextCoversWithItsExactColour) {
    // At 200 px the stem of an "l" is many pixels wide: full coverage there.
    auto frame = standard_renderer().render(120, 220,
                                            {Command::Rect{{0, 0, 120, 220}, {10, 200, 30, 100}, 0},
                                             text("l", 20, 0, 200, {1, 2, 3, 255})});
    ASSERT_TRUE(frame);
    // The background is translucent, so a pixel ends as exactly 1, 2, 3, 255 only where the text
    // fully replaces it. Blended edge pixels are not counted, which is why the test asks for a
    // minimum and not an exact number.
    std::size_t exact = 0;
    for (std::size_t i = 0; i < frame->pixels.size(); i += 4) {
        const std::uint8_t* p = frame->pixels.data() + i;
        exact += p[0] == 1 && p[1] == 2 && p[2] == 3 && p[3] == 255;
    }
    EXPECT_GT(exact, 1000u);
}

TEST(TextCommand, ClipCutsGlyphsByPixelCentres) {
    Renderer& r = standard_renderer();
    const std::vector<Command> whole = {text("Wide glyphs", 0, 0, 24)};
    const std::vector<Command> clipped = {testing::push_clip(30.5f, 5, 40, 20),
                                          text("Wide glyphs", 0, 0, 24), testing::pop_clip()};
    auto a = r.render(160, 32, whole);
    auto b = r.render(160, 32, clipped);
    ASSERT_TRUE(a && b);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 160; ++x) {
            // A pixel belongs to the clip when its centre does, with the left and top edges
            // included and the right and bottom ones excluded. Column 30 has its centre at 30.5
            // and is in, column 70 at 70.5 is out; the rows kept are 5 to 24.
            const bool inside = x + 0.5 >= 30.5 && x + 0.5 < 70.5 && y + 0.5 >= 5 && y + 0.5 < 25;
            const std::uint8_t* pa = a->pixel(x, y);
            const std::uint8_t* pb = b->pixel(x, y);
            if (inside) {
                // Inside, all four channels must match the unclipped frame: the clip may remove
                // pixels but not shift or re-blend them.
                ASSERT_TRUE(std::equal(pa, pa + 4, pb)) << x << "," << y;
            } else {
                ASSERT_EQ(pb[3], 0) << x << "," << y;
            }
        }
    }
}

TEST(TextCommand, CachedGlyphsDrawTheSamePixels) {
    // Fractional positions and a fractional size make the glyph shapes depend on where they fall
    // within a pixel. The second line repeats the text with the same offsets in a translucent
    // colour, so a reused glyph must not bring the first line's colour along.
    const std::vector<Command> commands = {
        text("Cache me: AVA 123", 3.3f, 1.7f, 17.5f),
        text("Cache me: AVA 123", 3.3f, 20.7f, 17.5f, {200, 10, 10, 180})};
    // Other tests may have drawn with the shared renderer before, so this call can already find
    // cached glyphs; by the second call the same commands have certainly been drawn once.
    auto warm_once = standard_renderer().render(200, 45, commands);
    auto warm_twice = standard_renderer().render(200, 45, commands);
    // A new renderer has drawn nothing yet, which makes its frame the yardstick for both others.
    auto fresh = Renderer::standard().value().render(200, 45, commands);
    ASSERT_TRUE(warm_once && warm_twice && fresh);
    EXPECT_EQ(warm_twice->pixels, fresh->pixels);
    EXPECT_EQ(warm_once->pixels, fresh->pixels);
}

TEST(TextCommand, LineFeedsStartNewLines) {
    auto frame = standard_renderer().render(40, 60, {text("A\nB", 0, 0, 16)});
    ASSERT_TRUE(frame);
    // True if any pixel in rows y0 up to but not including y1 has ink, over the full 40 px width.
    auto rows_with_ink = [&](std::uint32_t y0, std::uint32_t y1) {
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = 0; x < 40; ++x)
                if (frame->pixel(x, y)[3]) return true;
        return false;
    };
    EXPECT_TRUE(rows_with_ink(0, 19));   // first line box: 16 px DejaVu lines are ~18.6 px tall
    EXPECT_TRUE(rows_with_ink(19, 38));  // the second line
    // Two lines end at about 37.2 px (2 x 18.6), so from row 38 down the frame must be empty.
    EXPECT_FALSE(rows_with_ink(38, 60));
}

}  // namespace
}  // namespace tavnor::render
