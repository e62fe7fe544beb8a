// MeasuredWords splits and measures in one pass with its own loop over the advance
// table; the widths must stay exactly what TextMeasure::width gives each word found
// by Tokens, whatever the characters, sizes and the order sizes are met in.
#include "layout/measured_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/text_measure.h"
#include "layout/whitespace.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

struct Expected {
    std::vector<std::string> words;
    std::vector<float> widths;
    bool failed = false;
};

// The slow path: split with Tokens, then measure each word on its own.
Expected split_then_measure(TextMeasure& measure, std::string_view text, float size) {
    Expected out;
    Tokens tokens(text);
    while (const std::optional<std::string_view> word = tokens.next()) {
        const std::expected<float, render::Error> w = measure.width(*word, size);
        if (!w) {
            out.failed = true;
            break;
        }
        out.words.emplace_back(*word);
        out.widths.push_back(*w);
    }
    return out;
}

Expected measured_together(TextMeasure& measure, std::string_view text, float size) {
    Expected out;
    MeasuredWords words(text, measure, size);
    while (const MeasuredWord* word = words.next()) {
        out.words.emplace_back(word->text);
        out.widths.push_back(word->width);
    }
    out.failed = words.error().has_value();
    return out;
}

TEST(MeasuredWords, SameWordsAndWidthsAsSplittingThenMeasuring) {
    const std::string_view texts[] = {
        "",
        "   \t\n ",
        "the layout engine places every word",
        "  leading and trailing  ",
        "tabs\tand\nline\rfeeds\x0b\x0cmixed",
        "control\x01"
        "characters\x1f"
        "stay\x7f"
        "in words",
        "caf\xc3\xa9 na\xc3\xafve \xe4\xb8\xad\xe6\x96\x87 words",  // multi-byte letters
        // non-ASCII white space
        "no\xc2\xa0"
        "break\xe2\x80\x83"
        "em space\xe3\x80\x80"
        "ideographic",
        "a\xc2\xa0",
        "ends in a multi-byte letter \xc3\xa9",
        "\xc3\xa9 starts with one",
        "broken \xc3 utf-8 \xff bytes",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwiiiiiiiiiiiiiiiiiiiiiiiiiiiii. ,;:!?",
    };
    // Sizes in the order a page may meet them, back and forth, with two the renderer
    // refuses; each measuring object starts empty so that first uses are covered too.
    const float sizes[] = {16, 13.5f, 16, 32, 0.5f, 13.5f, 300};
    TextMeasure slow(testing::renderer());
    TextMeasure fast(testing::renderer());
    for (const float size : sizes) {
        for (const std::string_view text : texts) {
            SCOPED_TRACE(::testing::Message() << "size " << size << " text \"" << text << "\"");
            const Expected want = split_then_measure(slow, text, size);
            const Expected got = measured_together(fast, text, size);
            EXPECT_EQ(got.words, want.words);
            EXPECT_EQ(got.widths, want.widths);  // exactly: no rounding difference allowed
            EXPECT_EQ(got.failed, want.failed);
        }
    }
}

TEST(MeasuredWords, AWordTooLongForTheRendererGivesItsError) {
    TextMeasure measure(testing::renderer());
    const std::string text = "short " + std::string(render::max_text_bytes + 1, 'x') + " after";
    MeasuredWords words(text, measure, 16);
    const MeasuredWord* first = words.next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "short");
    EXPECT_EQ(words.next(), nullptr);
    ASSERT_TRUE(words.error().has_value());
    const std::string too_long(render::max_text_bytes + 1, 'x');
    EXPECT_EQ(words.error()->kind, testing::renderer().measure(too_long, 16).error().kind);
    EXPECT_EQ(words.next(), nullptr);
}

}  // namespace
}  // namespace tavnor::layout
