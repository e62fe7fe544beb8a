// extend_run takes the common words of a line in a leaf of its own; wherever it takes
// a word, the line must come out exactly as the word loop's general rule places it:
// the same last word, the same cursor and run width to the bit.
#include "layout/word_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "layout/measured_words.h"
#include "layout/text_measure.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

struct Line {
    float left = 0;
    float right = 0;
    float space = 0;
};

// The general rule for one word: it joins the run when the line has started, it
// follows the run after one space and fits.
bool takes(const Line& line, std::string_view text, const RunEnd& run, const MeasuredWord& word) {
    const bool one_space = run.pos < text.size() && text[run.pos] == ' ' &&
                           word.text.data() == text.data() + run.pos + 1;
    return run.cursor > line.left && one_space &&
           !(run.cursor + line.space + word.width > line.right);
}
RunEnd taken(const RunEnd& run, float space, std::string_view text, const MeasuredWord& word) {
    return {static_cast<std::size_t>(word.text.data() + word.text.size() - text.data()),
            run.cursor + (space + word.width), run.width + (space + word.width)};
}

// The run after its first word, extended word by word by the general rule alone, or
// by extend_run with the general rule taking each word the leaf leaves.
RunEnd extended(TextMeasure& measure, std::string_view text, float size, const Line& line,
                bool with_leaf) {
    MeasuredWords words(text, measure, size);
    const MeasuredWord* first = words.next();
    if (first == nullptr) return {};
    RunEnd run{words.position(), line.left + first->width, first->width};
    while (true) {
        if (with_leaf && words.whole_advances() != nullptr) {
            run = extend_run(text, run, words.whole_advances(), line.space, line.left, line.right);
            words.resume_at(run.pos);
        }
        const MeasuredWord* word = words.next();
        if (word == nullptr || !takes(line, text, run, *word)) return run;
        run = taken(run, line.space, text, *word);
    }
}

TEST(WordRun, TakesWordsExactlyAsTheGeneralRule) {
    const std::string_view texts[] = {
        "the layout engine places every word of this line one space after the last",
        "two  spaces and\ta tab\nand a new line stop the leaf but not the line",
        "caf\xc3\xa9 na\xc3\xafve words with \xe4\xb8\xad\xe6\x96\x87 letters in between",
        "no\xc2\xa0"
        "break space inside",
        "control\x01 characters\x7f in words",
        "trailing space ",
        "i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i i",
        "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww follows a long word",
    };
    const float sizes[] = {16, 13.5f, 7.3f, 32};
    const float inf = std::numeric_limits<float>::infinity();
    for (const float size : sizes) {
        const float space = testing::advance(" ", size);
        const Line lines[] = {
            {0, 300, space},            // wraps part way
            {17.25f, 40, space},        // narrower than most words
            {0, inf, space},            // a text that does not wrap
            {3e7f, 3e7f + 900, space},  // far right, where floats are 2 apart: sums round
            {3e7f, 3e7f + 900, 5.5f},  {0, 300, 0},  // a font without a space width
        };
        for (const Line& line : lines) {
            for (const std::string_view text : texts) {
                SCOPED_TRACE(::testing::Message()
                             << "size " << size << " left " << line.left << " right " << line.right
                             << " \"" << text << "\"");
                TextMeasure slow(testing::renderer());
                TextMeasure fast(testing::renderer());
                const RunEnd want = extended(slow, text, size, line, false);
                const RunEnd got = extended(fast, text, size, line, true);
                EXPECT_EQ(got.pos, want.pos);
                EXPECT_EQ(got.cursor, want.cursor);  // exactly: no rounding difference allowed
                EXPECT_EQ(got.width, want.width);
            }
        }
    }
}

// A line not started (its cursor at its left edge, as after a first word of no width)
// takes no space before a word: the leaf leaves that word to the general path.
TEST(WordRun, LeavesTheWordsOfALineNotStarted) {
    TextMeasure measure(testing::renderer());
    MeasuredWords words("a b", measure, 16);
    ASSERT_NE(words.next(), nullptr);
    const RunEnd run{1, 10, 0};
    const RunEnd end = extend_run("a b", run, words.whole_advances(), 5, 10, 1000);
    EXPECT_EQ(end.pos, 1u);
    EXPECT_EQ(end.cursor, 10);
}

}  // namespace
}  // namespace tavnor::layout
