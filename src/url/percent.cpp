/*
 * Encodes and decodes %XX escapes in URL text, one byte at a time. Set membership is worked out at
 * compile time into a 256-entry table holding one bit per EncodeSet, so a test at run time is a
 * lookup and a mask. percent_encode_append reads that table, form_urlencode builds on it but
 * handles spaces itself, and percent_decode needs only hex_value.
 */
#include "url/percent.h"

#include <array>
#include <cstdint>

namespace tavnor::url {
namespace {

// One bit per set for every byte, computed at compile time.
using SetTable = std::array<std::uint8_t, 256>;

constexpr std::uint8_t bit(EncodeSet set) {
    // The eight sets fill the byte exactly; a ninth would be cut off by the cast and give a zero
    // mask that matches nothing.
    return std::uint8_t(1u << static_cast<int>(set));
}

constexpr bool has(std::string_view chars, unsigned char c) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
}

// Membership written as the standard defines each set; Fragment and Query are siblings
// that both extend the C0 control set, the rest nest.
constexpr bool member(EncodeSet set, unsigned char c) {
    // Every byte of a multi-byte UTF-8 sequence is above 0x7E, so non-ASCII text is encoded under
    // each set.
    const bool c0 = c < 0x20 || c > 0x7E;
    const bool query = c0 || has(" \"#<>", c);
    const bool path = query || has("?^`{}", c);
    const bool userinfo = path || has("/:;=@[\\]|", c);
    const bool component = userinfo || has("$%&+,", c);
    switch (set) {
        case EncodeSet::C0Control:
            return c0;
        case EncodeSet::Fragment:
            return c0 || has(" \"<>`", c);
        case EncodeSet::Query:
            return query;
        case EncodeSet::SpecialQuery:
            return query || c == '\'';
        case EncodeSet::Path:
            return path;
        case EncodeSet::Userinfo:
            return userinfo;
        case EncodeSet::Component:
            return component;
        case EncodeSet::FormUrlencoded:
            return component || has("!'()~", c);
    }
    return true;
}

constexpr SetTable build_tables() {
    SetTable table{};
    for (int c = 0; c < 256; ++c) {
        for (int s = 0; s <= static_cast<int>(EncodeSet::FormUrlencoded); ++s) {
            if (member(static_cast<EncodeSet>(s), static_cast<unsigned char>(c))) {
                // '?' is in Path and the three sets after it, bits 4 to 7, so its entry is 0xF0.
                table[c] |= bit(static_cast<EncodeSet>(s));
            }
        }
    }
    return table;
}

constexpr SetTable encode_table = build_tables();

constexpr char hex_upper[] = "0123456789ABCDEF";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
    return (encode_table[byte] & bit(set)) != 0;
}

// `text` must not view `out`'s own buffer, which appending may reallocate. '%' is a member only
// from Component on, so "%20" stays as it is under Path but becomes "%2520" under Component.
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set) {
    const std::uint8_t mask = bit(set);
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and a negative value would index outside the table.
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((encode_table[byte] & mask) == 0) continue;
        out.append(text.data() + run_start, i - run_start);
        out.push_back('%');
        out.push_back(hex_upper[byte >> 4]);
        out.push_back(hex_upper[byte & 0xF]);
        run_start = i + 1;
    }
    out.append(text.data() + run_start, text.size() - run_start);
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Decoded bytes are not scanned again: "%2541" gives "%41", not "A".
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string form_urlencode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // The extra pass at the end flushes the last piece, and the size test must come first to
        // avoid reading past the view. "a b+c" gives "a+b%2Bc".
        if (i == text.size() || text[i] == ' ') {
            percent_encode_append(out, text.substr(start, i - start), EncodeSet::FormUrlencoded);
            if (i < text.size()) out.push_back('+');
            start = i + 1;
        }
    }
    return out;
}

}  // namespace tavnor::url
