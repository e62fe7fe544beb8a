#include "css/syntax/text.h"

#include "text/utf8.h"

namespace tavnor::css::text {

std::string ascii_lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

bool starts_with_ignoring_ascii_case(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() &&
           equals_ignoring_ascii_case(s.substr(0, prefix.size()), prefix);
}

// The shared decoder, with one difference kept from this package's own: an ill-formed
// sequence reads as U+FFFD of length 1, not of its maximal subpart, so that the
// scanners here look again at each byte after a bad one.
Decoded decode_utf8(std::string_view s, std::size_t at) {
    const tavnor::text::Decoded d = tavnor::text::decode(s, at);
    if (!d.valid) return {U'\uFFFD', 1};
    return {d.code_point, d.length};
}

void append_utf8(std::string& out, char32_t cp) {
    tavnor::text::append(out, cp);
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool is_unicode_alphanumeric(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }
    if (is_unicode_space(c)) return false;
    // Latin-1 punctuation and symbols (keeping ª µ º), × and ÷, general punctuation,
    // currency and technical symbols, box drawing, arrows, CJK punctuation,
    // private use, specials, and noncharacters.
    if (c >= 0x80 && c <= 0xBF) return c == 0xAA || c == 0xB5 || c == 0xBA;
    if (c == 0xD7 || c == 0xF7) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xE000 && c <= 0xF8FF) return false;
    if (c >= 0xFE10 && c <= 0xFE6F) return false;
    if (c >= 0xFFF0) return c >= 0x10000 && (c & 0xFFFE) != 0xFFFE;
    return true;
}

std::size_t space_length_at(std::string_view s, std::size_t at) {
    if (at >= s.size()) return 0;
    if (static_cast<unsigned char>(s[at]) < 0x80) {
        return is_unicode_space(static_cast<unsigned char>(s[at])) ? 1 : 0;
    }
    Decoded d = decode_utf8(s, at);
    return is_unicode_space(d.code_point) ? d.length : 0;
}

std::string_view trim_start(std::string_view s) {
    std::size_t at = 0;
    while (std::size_t n = space_length_at(s, at)) at += n;
    return s.substr(at);
}

std::string_view trim_end(std::string_view s) {
    // Walk back over whole code points: find each one's lead byte first.
    std::size_t end = s.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && end - start < 4 &&
               (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
            --start;
        }
        std::size_t n = space_length_at(s, start);
        if (n == 0 || start + n != end) break;
        end = start;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    // Most values already start and end with a visible ASCII character, which no
    // space (nor any byte of a multi-byte space) can be.
    auto visible_ascii = [](char c) { return c > 0x20 && static_cast<unsigned char>(c) < 0x80; };
    if (!s.empty() && visible_ascii(s.front()) && visible_ascii(s.back())) return s;
    return trim_end(trim_start(s));
}

}  // namespace tavnor::css::text
