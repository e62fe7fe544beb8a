// Byte-level helpers shared by the tokenizer and the tree builder: character
// classes by table lookup, ASCII case folding, U+FFFD substitution for NUL.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace tavnor::html::ascii {

enum Class : std::uint8_t {
    kSpace = 1,             // tab, LF, FF, CR, space
    kTagNameEnd = 2,        // space / >
    kAttributeNameEnd = 4,  // space / = >
    kUnquotedValueEnd = 8,  // space >
    kAlpha = 16,
    kDigit = 32,
    kHex = 64,
    kUpper = 128,
};

inline constexpr std::array<std::uint8_t, 256> classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned char c : {'\t', '\n', '\f', '\r', ' '}) {
        table[c] |= kSpace | kTagNameEnd | kAttributeNameEnd | kUnquotedValueEnd;
    }
    table['/'] |= kTagNameEnd | kAttributeNameEnd;
    table['>'] |= kTagNameEnd | kAttributeNameEnd | kUnquotedValueEnd;
    table['='] |= kAttributeNameEnd;
    for (int c = 'a'; c <= 'z'; ++c) table[c] |= kAlpha;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] |= kAlpha | kUpper;
    for (int c = '0'; c <= '9'; ++c) table[c] |= kDigit | kHex;
    for (int c = 'a'; c <= 'f'; ++c) table[c] |= kHex;
    for (int c = 'A'; c <= 'F'; ++c) table[c] |= kHex;
    return table;
}();

// Bytes that end a tag name or keep it from being copied as written (upper case,
// NUL): the tag scanner's one test per byte.
inline constexpr std::array<bool, 256> tag_name_stops = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < 256; ++c) table[c] = (classes[c] & (kTagNameEnd | kUpper)) != 0;
    table[0] = true;
    return table;
}();

inline bool is(char c, std::uint8_t cls) {
    return (classes[static_cast<unsigned char>(c)] & cls) != 0;
}
inline bool is_space(char c) {
    return is(c, kSpace);
}
inline bool is_alpha(char c) {
    return is(c, kAlpha);
}
inline bool is_alnum(char c) {
    return is(c, kAlpha | kDigit);
}
inline char lower(char c) {
    return is(c, kUpper) ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline bool iequals(std::string_view a, std::string_view lower_b) {
    if (a.size() != lower_b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower_b[i]) return false;
    }
    return true;
}

inline bool only_spaces(std::string_view s) {
    for (char c : s) {
        if (!is_space(c)) return false;
    }
    return true;
}

inline constexpr std::string_view replacement = text::replacement_utf8;  // U+FFFD

// Appends `in`, each NUL replaced by U+FFFD.
inline void append_without_nul(std::string& out, std::string_view in) {
    while (!in.empty()) {
        const void* nul = std::memchr(in.data(), 0, in.size());
        if (nul == nullptr) {
            out.append(in);
            return;
        }
        std::size_t at = static_cast<const char*>(nul) - in.data();
        out.append(in.substr(0, at));
        out.append(replacement);
        in.remove_prefix(at + 1);
    }
}

inline std::string without_nul(std::string_view in) {
    if (std::memchr(in.data(), 0, in.size()) == nullptr) return std::string(in);
    std::string out;
    out.reserve(in.size() + 8);
    append_without_nul(out, in);
    return out;
}

// Whether `in` is already what name() makes of it: no upper case, no NUL.
inline bool is_plain_name(std::string_view in) {
    for (char c : in) {
        if (is(c, kUpper) || c == '\0') return false;
    }
    return true;
}

// ASCII lower case of a tag or attribute name, NULs replaced by U+FFFD.
inline std::string name(std::string_view in) {
    // Names in markup are mostly lower case already: then they are copied whole.
    if (is_plain_name(in)) return std::string(in);
    std::string out(in.size(), '\0');
    bool nul = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = lower(in[i]);
        nul |= in[i] == '\0';
    }
    if (nul) out = without_nul(out);
    return out;
}

}  // namespace tavnor::html::ascii
