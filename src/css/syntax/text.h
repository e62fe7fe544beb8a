// Small text helpers shared by the style package: white-space classes, trimming,
// ASCII case folding and UTF-8 decoding. Internal to css.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/ascii.h"

namespace tavnor::css::text {

// Tab, line feed, form feed, carriage return and space: the white space of the CSS
// grammar (selectors, class lists, media queries).
constexpr bool is_ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

using ::tavnor::text::ascii_lower;

std::string ascii_lowercase(std::string_view s);
using ::tavnor::text::equals_ignoring_ascii_case;
bool starts_with_ignoring_ascii_case(std::string_view s, std::string_view prefix);

// One decoded code point and its length in bytes. Malformed bytes decode as
// U+FFFD of length 1 so that scanning always advances.
struct Decoded {
    char32_t code_point;
    std::size_t length;
};
Decoded decode_utf8(std::string_view s, std::size_t at);
void append_utf8(std::string& out, char32_t code_point);

// Unicode White_Space.
bool is_unicode_space(char32_t c);
// Letters and digits; outside ASCII everything that is neither white space nor
// one of the common punctuation and symbol blocks counts as alphanumeric.
bool is_unicode_alphanumeric(char32_t c);

// The length of the Unicode white space starting at `at` (0 when there is none).
std::size_t space_length_at(std::string_view s, std::size_t at);

// Unicode white space removed from both ends, from the start or from the end.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

}  // namespace tavnor::css::text
