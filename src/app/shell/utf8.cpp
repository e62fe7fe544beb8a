/*
 * Checks UTF-8 and steps through it character by character. valid() does the strict checking,
 * while next() assumes well-formed input and only assembles bits. first_characters() and trim()
 * advance with next(), so on valid text they cut at character boundaries, and the views they
 * return share the caller's storage.
 */
#include "app/shell/utf8.h"

#include "render/utf8.h"

namespace tavnor::shell::utf8 {

bool valid(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        // C0 and C1 could begin only overlong forms, and 80 to BF are continuation bytes, so all
        // of them reach the rejection at the end.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong
            if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // The length test has to come first: it keeps this read and those in the loop below inside
        // the text when a sequence is cut off.
        if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

// Needs `at` below text.size(). For the bytes D0 9F the lead gives 0x10; shifted by six that is
// 0x400, and adding 0x1F makes U+041F.
char32_t next(std::string_view text, std::size_t& at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < length && at + k < text.size(); ++k) {
        value = (value << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    at += length;
    return value;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        next(text, at);
    }
    // next() advances by the length the lead byte announces, which can pass the end of truncated
    // text, hence the min.
    return text.substr(0, std::min(at, text.size()));
}

bool is_space(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t at = begin;
        if (!is_space(next(text, at))) break;
        begin = at;
    }
    // Inner spaces stay because `end` moves only after a non-space character: " a b " gives begin
    // 1 and end 4. Text of nothing but spaces gives an empty view.
    std::size_t end = begin;  // one past the last non-space character
    for (std::size_t at = begin; at < text.size();) {
        if (!is_space(next(text, at))) end = at;
    }
    return text.substr(begin, end - begin);
}

void append(std::string& out, char32_t c) { render::append_char(out, c); }

}  // namespace tavnor::shell::utf8
