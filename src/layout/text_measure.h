// TextMeasure: the renderer's text widths with the advances of each character kept
// for the rest of one layout pass. A width is the sum of its characters' rounded-up
// advances, so summing remembered single-character widths gives the renderer's own
// answer. OPTIMIZATION: each (character, size) pair is measured only once.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/error.h"
#include "render/renderer.h"

namespace tavnor::layout {

class TextMeasure {
  public:
    // The advances of the ASCII characters at one size, each measured on first use.
    // Callers that measure many words at one size find the table once and sum its
    // entries themselves, in character order as width() does.
    struct AsciiTable {
        float size;
        std::array<float, 128> advance;  // negative: not measured yet
        // For word characters, the same advance as a whole number of px, which the
        // renderer's rounding up makes nearly all of them; not_whole when not
        // measured yet or not whole; word_end for the ASCII white space, which ends
        // a word (one load tells a word's bytes from its end). Whole advances can be
        // summed as integers: while the sum stays below 2^24 every partial float sum
        // is exact, so the integer sum is the float sum in order. Indexed by any byte:
        // the bytes of multi-byte characters stay not_whole, so a word's loop tells
        // them from whole advances by the same one load.
        std::array<std::int32_t, 256> whole;
    };
    static constexpr std::int32_t not_whole = -1;
    static constexpr std::int32_t word_end = -2;
    // Sums of whole advances below this are exact in float.
    static constexpr std::int64_t exact_float_sum = std::int64_t{1} << 24;

    explicit TextMeasure(const render::Renderer& renderer) : renderer_(renderer) {}

    // The width of text at size px, or the renderer's error for it.
    std::expected<float, render::Error> width(std::string_view text, float size);

    // The table of a size the renderer accepts, else null. The table stays where it
    // is for the life of this object.
    AsciiTable* ascii_table(float size) {
        // Runs of one size come together: the table used last is checked first.
        if (last_table_ != nullptr && last_table_->size == size) return last_table_;
        return find_table(size);
    }
    // The advance of an ASCII character from its table, measured if not yet known.
    std::expected<float, render::Error> ascii_advance(AsciiTable& table, unsigned char c) {
        const float known = table.advance[c];
        if (known >= 0) return known;
        return measure_ascii(table, c);
    }

  private:
    AsciiTable* find_table(float size);
    std::expected<float, render::Error> measure_ascii(AsciiTable& table, unsigned char c);
    std::expected<float, render::Error> advance(char32_t c, float size);

    const render::Renderer& renderer_;
    // One per font size met; pages use few sizes. Held by pointer so that a table
    // found by a caller does not move when another size is added.
    std::vector<std::unique_ptr<AsciiTable>> ascii_;
    AsciiTable* last_table_ = nullptr;                // the one used last
    std::unordered_map<std::uint64_t, float> other_;  // key: size bits and character
};

}  // namespace tavnor::layout
