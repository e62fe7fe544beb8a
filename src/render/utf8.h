// Reading text as Unicode scalar values. Command texts come from pages and may
// hold malformed UTF-8; each malformed sequence reads as one U+FFFD, so that
// measuring, drawing and the text budget all count the same characters. These are
// render's names for the shared UTF-8 layer (text/utf8.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace tavnor::render {

inline constexpr char32_t replacement_character = text::replacement_character;

// Decodes the character starting at text[pos] and advances pos past it; an ill-formed
// sequence reads as one U+FFFD over its maximal subpart. The caller keeps pos < text.size().
inline char32_t next_char(std::string_view text, std::size_t& pos) {
    return text::next(text, pos);
}

// The number of characters next_char reads from text.
inline std::size_t count_chars(std::string_view text) {
    return text::count_characters(text);
}

// Appends the UTF-8 bytes of a scalar value.
inline void append_char(std::string& out, char32_t c) {
    text::append(out, c);
}

}  // namespace tavnor::render
