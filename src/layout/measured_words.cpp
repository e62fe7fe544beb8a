/*
 * Measures one word through TextMeasure::width, the slower path MeasuredWords::next() takes when
 * summing whole advances cannot settle the word.
 */
#include "layout/measured_words.h"

namespace tavnor::layout {

MeasuredWords::WholeWord MeasuredWords::measure_whole_word(std::string_view text, std::size_t start,
                                                           TextMeasure& measure, float size) {
    Tokens tokens(text.substr(start));
    const std::string_view word = *tokens.next();  // text[start] is not white space
    const std::expected<float, render::Error> width = measure.width(word, size);
    if (!width) return {{}, text.size(), width.error()};
    // The word was found in a suffix, so start is added to make end an offset into text.
    return {{word, *width}, start + word.size(), std::nullopt};
}

}  // namespace tavnor::layout
