// The script lexer. ASCII is classified by table; only non-ASCII characters are decoded
// and looked up in ICU's White_Space and Alphabetic properties.
#include "js/lexer.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tavnor::js {
namespace {

enum : std::uint8_t { space = 1, ident_start = 2, digit = 4 };

constexpr std::array<std::uint8_t, 128> ascii_classes = [] {
    std::array<std::uint8_t, 128> table{};
    for (char c : {'\t', '\n', '\v', '\f', '\r', ' '}) table[static_cast<unsigned char>(c)] = space;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = ident_start;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = ident_start;
    table['$'] = ident_start;
    table['_'] = ident_start;
    for (int c = '0'; c <= '9'; ++c) table[c] = digit;
    return table;
}();

// One decoded character: its code point (-1 for a byte that does not start a valid UTF-8
// sequence) and its length in bytes.
struct Decoded {
    std::int32_t code = -1;
    std::size_t length = 1;
};

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded decode(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length;
    std::int32_t code;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char b = byte(at + i);
        if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return {};
        code = (code << 6) | (b & 0x3F);
    }
    return {code, length};
}

bool non_ascii_space(const Decoded& d) {
    return d.code >= 0 && u_isUWhiteSpace(d.code);
}
bool non_ascii_alphabetic(const Decoded& d) {
    return d.code >= 0 && u_isUAlphabetic(d.code);
}

// The length of the white-space run at `at` (0 when there is none).
std::size_t space_run(std::string_view source, std::size_t at) {
    std::size_t i = at;
    while (i < source.size()) {
        auto c = static_cast<unsigned char>(source[i]);
        if (c < 0x80) {
            if (!(ascii_classes[c] & space)) break;
            ++i;
        } else {
            Decoded d = decode(source, i);
            if (!non_ascii_space(d)) break;
            i += d.length;
        }
    }
    return i - at;
}

// The length of the identifier at `at` (0 when no identifier starts there).
std::size_t identifier_run(std::string_view source, std::size_t at) {
    std::size_t i = at;
    while (i < source.size()) {
        auto c = static_cast<unsigned char>(source[i]);
        if (c < 0x80) {
            std::uint8_t cls = ascii_classes[c];
            if (!(cls & ident_start) && !(i > at && (cls & digit))) break;
            ++i;
        } else {
            Decoded d = decode(source, i);
            if (!non_ascii_alphabetic(d)) break;
            i += d.length;
        }
    }
    return i - at;
}

constexpr std::string_view two_character_punctuators[] = {"=>", "==", "!=", "<=", ">=", "&&",
                                                          "||", "++", "--", "+=", "-="};

std::size_t punctuator_length(std::string_view rest) {
    if (rest.starts_with("===") || rest.starts_with("!==")) return 3;
    for (std::string_view p : two_character_punctuators)
        if (rest.starts_with(p)) return 2;
    return decode(rest, 0).length;
}

// Decodes the string literal whose opening quote is at `at`; `end` receives the position
// after the closing quote.
std::expected<std::string, std::string> string_literal(std::string_view source, std::size_t at,
                                                       std::size_t& end) {
    const char quote = source[at];
    std::string content = "'";
    std::size_t i = at + 1;
    for (;;) {
        // Copy the plain run up to the next quote or backslash in one piece.
        std::size_t run = i;
        while (run < source.size() && source[run] != quote && source[run] != '\\') ++run;
        content.append(source.substr(i, run - i));
        if (run == source.size()) return std::unexpected(std::string("string"));
        if (source[run] == quote) {
            end = run + 1;
            return content;
        }
        if (run + 1 == source.size()) return std::unexpected(std::string("escape"));
        char escaped = source[run + 1];
        // Only \n, \r and \t mean something; any other character stands for itself. A
        // multi-byte character after the backslash is copied whole by the next plain run.
        content.push_back(escaped == 'n'   ? '\n'
                          : escaped == 'r' ? '\r'
                          : escaped == 't' ? '\t'
                                           : escaped);
        i = run + 2;
    }
}

}  // namespace

bool starts_identifier(std::string_view token) {
    if (token.empty()) return false;
    auto c = static_cast<unsigned char>(token[0]);
    if (c < 0x80) return ascii_classes[c] & ident_start;
    return non_ascii_alphabetic(decode(token, 0));
}

std::expected<Tokens, std::string> lex(std::string_view source) {
    Tokens tokens;
    tokens.reserve(std::min<std::size_t>(token_limit, source.size() / 4 + 16));
    std::size_t i = 0;
    const std::size_t n = source.size();
    while (i < n) {
        // Checked before anything is scanned: past the limit even white space fails.
        if (tokens.size() >= token_limit) return std::unexpected(std::string("token limit"));
        auto c = static_cast<unsigned char>(source[i]);
        if (std::size_t run = space_run(source, i)) {
            i += run;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '/') {
            const void* newline = std::memchr(source.data() + i + 2, '\n', n - i - 2);
            i = newline ? static_cast<const char*>(newline) - source.data() + 1 : n;
            continue;
        }
        if (c == '/' && i + 1 < n && source[i + 1] == '*') {
            std::size_t close = source.find("*/", i + 2);
            if (close == std::string_view::npos) return std::unexpected(std::string("comment"));
            i = close + 2;
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            std::size_t end = 0;
            auto literal = string_literal(source, i, end);
            if (!literal) return std::unexpected(std::move(literal.error()));
            tokens.push_back(std::move(*literal));
            i = end;
            continue;
        }
        if (c < 0x80 && (ascii_classes[c] & digit)) {
            std::size_t j = i + 1;
            bool dot = false;
            while (j < n) {
                char d = source[j];
                if (d >= '0' && d <= '9') {
                    ++j;
                } else if (d == '.' && !dot) {  // a second '.' ends the number
                    dot = true;
                    ++j;
                } else {
                    break;
                }
            }
            tokens.emplace_back(source.substr(i, j - i));
            i = j;
            continue;
        }
        if (std::size_t run = identifier_run(source, i)) {
            tokens.emplace_back(source.substr(i, run));
            i += run;
            continue;
        }
        std::size_t length = punctuator_length(source.substr(i));
        tokens.emplace_back(source.substr(i, length));
        i += length;
    }
    return tokens;
}

}  // namespace tavnor::js
