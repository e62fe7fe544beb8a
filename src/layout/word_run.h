// The word loop's common case as a small leaf: the words that follow a run of text on
// its line, each one space after the last, made of ASCII characters whose advances
// are whole numbers, and fitting before the line's end. Nearly every word of a page
// is such a word. OPTIMIZATION: in a function this small their state stays in registers, and the
// word loop takes its general path only for the first word of a run, a word that
// does not fit, and words with other separators or characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavnor::layout {

// Where a run ends: the byte after its last word, the line's cursor after it, and the
// run's width.
struct RunEnd {
    std::size_t pos = 0;
    float cursor = 0;
    float width = 0;
};

// The run `run` of `text` extended by the words it can take, with the same sums and
// comparisons as the general path: a word of width w fits while cursor + space + w
// stays within right_edge (infinity when the text does not wrap), and moves the cursor
// and widens the run by space + w. Stops before the first word it cannot take, or when
// the cursor is not past `left` (a line not started takes no space). `whole` is the
// size's table of whole advances (TextMeasure::AsciiTable::whole).
RunEnd extend_run(std::string_view text, RunEnd run, const std::int32_t* whole, float space,
                  float left, float right_edge);

}  // namespace tavnor::layout
