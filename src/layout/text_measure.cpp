/*
 * Adds up a text's width from the advances of its characters and asks the renderer for one only
 * when it is not yet known. ASCII bytes go through a table per font size, found or created by
 * find_table() and filled by measure_ascii(); other characters go through a map in advance().
 * Errors are handed on and not remembered, so the same request asks the renderer again.
 */
#include "layout/text_measure.h"

#include <bit>
#include <cmath>
#include <string>

#include "render/utf8.h"

namespace tavnor::layout {

namespace {

std::string character_text(char32_t c) {
    std::string out;
    render::append_char(out, c);
    return out;
}

}  // namespace

std::expected<float, render::Error> TextMeasure::width(std::string_view text, float size) {
    // Sizes and lengths the renderer refuses get its own error.
    if (!(size >= render::min_text_size && size <= render::max_text_size) ||
        text.size() > render::max_text_bytes) {
        return renderer_.measure(text, size);
    }
    AsciiTable* table = nullptr;
    float total = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            if (table == nullptr) table = ascii_table(size);
            const std::expected<float, render::Error> w = ascii_advance(*table, byte);
            if (!w) return std::unexpected(w.error());
            total += *w;
            ++pos;
            continue;
        }
        const char32_t c = render::next_char(text, pos);
        const std::expected<float, render::Error> w = advance(c, size);
        if (!w) return std::unexpected(w.error());
        total += *w;
    }
    return total;
}

TextMeasure::AsciiTable* TextMeasure::find_table(float size) {
    if (!(size >= render::min_text_size && size <= render::max_text_size)) return nullptr;
    for (const std::unique_ptr<AsciiTable>& table : ascii_) {
        if (table->size == size) return last_table_ = table.get();
    }
    auto fresh = std::make_unique<AsciiTable>();
    fresh->size = size;
    fresh->advance.fill(-1);
    fresh->whole.fill(not_whole);
    // These marks are set before any measuring and measure_ascii() leaves them alone, so white
    // space ends a word whether or not its advance is known.
    for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) fresh->whole[c] = word_end;
    ascii_.push_back(std::move(fresh));
    return last_table_ = ascii_.back().get();
}

std::expected<float, render::Error> TextMeasure::measure_ascii(AsciiTable& table, unsigned char c) {
    const char text = static_cast<char>(c);
    const std::expected<float, render::Error> w =
        renderer_.measure(std::string_view(&text, 1), table.size);
    if (!w) return std::unexpected(w.error());
    table.advance[c] = *w;
    if (table.whole[c] != word_end) {
        // An advance of 7 is stored as 7 and one of 7.5 as not_whole; the upper bound also keeps
        // the cast in range.
        const bool whole =
            *w >= 0 && *w < static_cast<float>(exact_float_sum) && std::floor(*w) == *w;
        table.whole[c] = whole ? static_cast<std::int32_t>(*w) : not_whole;
    }
    return *w;
}

std::expected<float, render::Error> TextMeasure::advance(char32_t c, float size) {
    // The size's bits fill the upper half and the character the lower, so no two pairs share a
    // key.
    const std::uint64_t key = (std::uint64_t{std::bit_cast<std::uint32_t>(size)} << 32) | c;
    if (auto it = other_.find(key); it != other_.end()) return it->second;
    const std::expected<float, render::Error> w = renderer_.measure(character_text(c), size);
    if (!w) return std::unexpected(w.error());
    other_.emplace(key, *w);
    return *w;
}

}  // namespace tavnor::layout
