// MeasuredWords: the white-space separated words of a text with the width of each,
// found in one pass over the bytes. OPTIMIZATION: the word flow needs every word's width; splitting
// first and measuring each word afterwards read every byte twice and looked up the
// size's advance table once per word. A word gets exactly the width TextMeasure::width
// gives it: the advances are summed in character order from zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "base/compiler.h"
#include "layout/text_measure.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

struct MeasuredWord {
    std::string_view text;
    float width = 0;
};

class MeasuredWords {
  public:
    MeasuredWords(std::string_view text, TextMeasure& measure, float size)
        : text_(text), measure_(measure), size_(size), table_(measure.ascii_table(size)) {}

    // The next word and its width; null after the last word or when the renderer
    // refuses a word, which error() then gives. The word is valid until the next call.
    // OPTIMIZATION: inlined into the word loops: most words take only the first loop below.
    TAVNOR_ALWAYS_INLINE const MeasuredWord* next() {
        {
            // OPTIMIZATION: in a local: a store to the member could change text_'s size as far as
            // the compiler knows, which it would then read again for every byte of a
            // long run of white space.
            const std::string_view text = text_;
            std::size_t at = pos_;
            while (std::size_t n = white_space_at(text, at)) at += n;
            pos_ = at;
        }
        if (pos_ >= text_.size()) return nullptr;
        const std::size_t start = pos_;
        if (table_ != nullptr) {
            // OPTIMIZATION: locals rather than members: the loop then keeps its state in registers.
            const char* const bytes = text_.data();
            const std::size_t size = text_.size();
            const std::int32_t* const whole = table_->whole.data();
            std::size_t pos = start;
            std::int64_t total = 0;  // see AsciiTable::whole for why this is exact
            std::int32_t advance = TextMeasure::word_end;
            while (pos < size) {
                const unsigned char c = static_cast<unsigned char>(bytes[pos]);
                // Multi-byte characters and advances not known as whole numbers yet
                // (not_whole) leave the word to measure_whole_word.
                advance = whole[c];
                if (advance < 0) break;
                total += advance;
                ++pos;
            }
            const bool ended = pos == size || advance == TextMeasure::word_end;
            if (ended && pos - start <= render::max_text_bytes &&
                total < TextMeasure::exact_float_sum) {
                pos_ = pos;
                word_ = {text_.substr(start, pos - start), static_cast<float>(total)};
                return &word_;
            }
        }
        const WholeWord whole = measure_whole_word(text_, start, measure_, size_);
        if (whole.error) return fail(*whole.error);
        pos_ = whole.end;
        word_ = whole.word;
        return &word_;
    }
    std::optional<render::Error> error() const { return error_; }

    // For a caller that takes some words itself (extend_run): the size's whole
    // advances, null when the renderer refuses the size; the byte after the last word
    // given; and the byte the next word is looked for from.
    const std::int32_t* whole_advances() const {
        return table_ != nullptr ? table_->whole.data() : nullptr;
    }
    std::size_t position() const { return pos_; }
    void resume_at(std::size_t pos) { pos_ = pos; }

  private:
    // The word of `text` starting at `start` found as Tokens finds it and measured
    // by width(), for words with non-ASCII characters, characters not measured yet
    // (width() fills in their advances), fractional advances, and sizes or lengths
    // the renderer refuses. OPTIMIZATION: static and answered by value, so that no pointer to this
    // object leaves the inlined loop, which then keeps its position in a register.
    struct WholeWord {
        MeasuredWord word;
        std::size_t end = 0;
        std::optional<render::Error> error;
    };
    static WholeWord measure_whole_word(std::string_view text, std::size_t start,
                                        TextMeasure& measure, float size);
    const MeasuredWord* fail(render::Error error) {
        error_ = error;
        pos_ = text_.size();
        return nullptr;
    }

    std::string_view text_;
    TextMeasure& measure_;
    float size_;
    TextMeasure::AsciiTable* table_;  // null when the renderer refuses the size
    std::size_t pos_ = 0;
    MeasuredWord word_;
    std::optional<render::Error> error_;
};

}  // namespace tavnor::layout
