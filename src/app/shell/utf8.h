// Small UTF-8 helpers for the shell: validation of the settings file, cutting labels
// to a number of characters, and the white space test of typed addresses. Encoding,
// decoding and validation are the shared layer's (text/utf8.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavnor::shell::utf8 {

// True for well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool valid(std::string_view text);

// The first `count` characters of valid UTF-8 text (all of it when shorter).
std::string_view first_characters(std::string_view text, std::size_t count);

// Decodes the character starting at `text[at]`, moving `at` past it (an ill-formed
// sequence reads as one U+FFFD, as everywhere else).
char32_t next(std::string_view text, std::size_t& at);

// Appends the UTF-8 form of a scalar value.
void append(std::string& out, char32_t c);

// Unicode White_Space.
bool is_space(char32_t c);

// Text without white space at either end.
std::string_view trim(std::string_view text);

}  // namespace tavnor::shell::utf8
