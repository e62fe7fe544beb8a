// Unicode white space and decimal numbers as the layout reads style values: splitting
// and trimming on the White_Space characters, and the plain number syntax of lengths.
// Internal to the layout package.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavnor::layout {

// Unicode White_Space.
bool is_white_space(char32_t c);

// The byte length of the white-space character starting at text[at], 0 when the
// character there is not white space (or at is past the end).
std::size_t non_ascii_white_space_at(std::string_view text, std::size_t at);
inline std::size_t white_space_at(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Text is mostly ASCII: tab to carriage return and space are its white space.
    if (c < 0x80) return (c == ' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    return non_ascii_white_space_at(text, at);
}

// The text without white space at either end.
std::string_view trim_ends(std::string_view text);
inline std::string_view trim(std::string_view text) {
    // Style values nearly always start and end with printable ASCII: nothing to cut.
    if (!text.empty()) {
        const unsigned char first = static_cast<unsigned char>(text.front());
        const unsigned char last = static_cast<unsigned char>(text.back());
        if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
    }
    return trim_ends(text);
}
bool starts_with_white_space(std::string_view text);
bool ends_with_white_space(std::string_view text);

// Walks the white-space separated tokens of a text: next() gives each in turn.
class Tokens {
  public:
    explicit Tokens(std::string_view text) : text_(text) {}
    std::optional<std::string_view> next();

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// The whole text as a decimal number (optional sign, digits, optional fraction and
// exponent; "inf" and "nan" are read too, so callers check finiteness).
std::optional<float> parse_number(std::string_view text);

}  // namespace tavnor::layout
