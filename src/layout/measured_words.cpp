#include "layout/measured_words.h"

namespace tavnor::layout {

const MeasuredWord* MeasuredWords::measure_whole_word(std::size_t start) {
    Tokens tokens(text_.substr(start));
    const std::string_view word = *tokens.next();  // text_[start] is not white space
    pos_ = start + word.size();
    const std::expected<float, render::Error> width = measure_.width(word, size_);
    if (!width) return fail(width.error());
    word_ = {word, *width};
    return &word_;
}

}  // namespace tavnor::layout
