// UTF-8, once for the whole program: encoding a scalar value, decoding with the
// Encoding standard's replacement of ill-formed bytes, and validating byte strings.
// Every package that reads or writes UTF-8 goes through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavnor::text {

inline constexpr char32_t replacement_character = U'\uFFFD';
inline constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";  // U+FFFD encoded

// ---- Encoding ----------------------------------------------------------------------

// Writes the UTF-8 form of `cp` at `out` (1 to 4 bytes) and returns the end of what it
// wrote. `cp` is meant to be a scalar value; anything else is encoded by the same bit
// pattern without a check, so callers that take numbers from input check them first.
constexpr char* write(char* out, char32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<char>(0xC0 | (cp >> 6));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (cp >> 12));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (cp >> 18));
        *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Appends the UTF-8 form of `cp`, as write() makes it.
inline void append(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, write(bytes, cp));
}

// ---- Decoding ----------------------------------------------------------------------

struct Decoded {
    char32_t code_point;  // U+FFFD when !valid
    std::size_t length;   // bytes read, at least 1
    bool valid;           // false: the bytes read are one ill-formed sequence
};

// The character at `text[at]` (the caller keeps at < text.size()). An ill-formed
// sequence reads as one U+FFFD whose length is its maximal subpart: a lead byte and as
// many of the continuation bytes it allows as follow it (Unicode §3.9, "U+FFFD
// Substitution of Maximal Subparts", which the Encoding standard's UTF-8 decoder
// follows). The allowed range of the second byte after each lead byte is what rules
// out overlong forms, surrogates and values above U+10FFFF (RFC 3629 §4).
constexpr Decoded decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {replacement_character, 1, false};
    }
    std::size_t i = at + 1;
    for (; i < at + length && i < text.size(); ++i) {
        const unsigned char b = byte(i);
        if (b < low || b > high) break;
        c = (c << 6) | (b & 0x3F);
        low = 0x80, high = 0xBF;
    }
    if (i == at + length) return {c, length, true};
    return {replacement_character, i - at, false};
}

// Decodes the character at `text[at]` as decode() does and moves `at` past it.
constexpr char32_t next(std::string_view text, std::size_t& at) {
    const Decoded d = decode(text, at);
    at += d.length;
    return d.code_point;
}

// The number of characters next() reads from `text`.
constexpr std::size_t count_characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else {
            next(text, at);
        }
    }
    return count;
}

// The code points of `text`, each ill-formed sequence one U+FFFD.
std::u32string code_points(std::string_view text);

// `text` with each ill-formed sequence replaced by U+FFFD: the Encoding standard's
// "UTF-8 decode" of bytes, kept as UTF-8.
std::string repaired(std::string_view text);

// ---- Validation --------------------------------------------------------------------

struct Scan {
    std::size_t complete;  // bytes of whole, valid characters from the start
    bool valid;            // false: an ill-formed sequence starts at `complete`
    // When valid, the bytes after `complete` (at most 3) are a correct but cut-off
    // start of one character: a stream may still complete it.
};

// How much of `bytes` is whole, valid UTF-8. OPTIMIZATION: ASCII, most of any page, is
// passed over many bytes at a time; the result is that of decode() byte by byte.
Scan scan(std::string_view bytes);

// Where the first byte lies that does not start or continue a valid character, a
// character cut off at the end counting as invalid at its first byte; text.size()
// when all of `text` is valid.
inline std::size_t first_invalid(std::string_view text) {
    return scan(text).complete;
}

// Well-formed UTF-8 (no overlong forms, surrogates, values above U+10FFFF or cut-off
// characters).
inline bool is_valid(std::string_view text) {
    return first_invalid(text) == text.size();
}

}  // namespace tavnor::text
