/*
 * Validates, decodes and repairs UTF-8 byte strings, and encodes single code points. The three
 * scanning functions rely on sequence_length(), which either accepts a whole sequence or tells how
 * many bytes count as one error. Decoding and repair step over that many bytes and emit one
 * U+FFFD; validation stops at the first error. A step is at least one byte, so the loops end.
 */
#include "url/utf8.h"

#include <cstddef>

namespace tavnor::url {
namespace {

// Length of the valid UTF-8 sequence at `text[i]`, or 0 when the bytes there are
// invalid; `bad_length` then receives how many bytes form the maximal invalid prefix.
std::size_t sequence_length(std::string_view text, std::size_t i, std::size_t& bad_length) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    bad_length = 1;
    if (lead < 0x80) return 1;
    std::size_t needed;
    // These bounds apply to the second byte only. Raising `low` for E0 and F0 refuses overlong
    // forms, lowering `high` for ED refuses surrogates, and for F4 it refuses values above
    // U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= needed; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char byte = at(i + k);
        if (byte < low || byte > high) return 0;
        low = 0x80;
        high = 0xBF;
        // Counted only once the byte is accepted. A final E2 82 is thus one error of two bytes,
        // while ED A0 80 fails at A0 and becomes three errors of one byte each.
        bad_length = k + 1;
    }
    return needed + 1;
}

}  // namespace

// The size of `cp` picks the length, and each trailing byte carries six bits: U+20AC becomes E2 82
// AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    // One code point takes at least one byte, so the byte count is an upper bound.
    out.reserve(text.size());
    std::size_t bad;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(text, i, bad);
        if (length == 0) {
            out.push_back(U'\uFFFD');
            i += bad;
            continue;
        }
        const auto byte = [&](std::size_t k) {
            return static_cast<char32_t>(static_cast<unsigned char>(text[i + k]));
        };
        char32_t cp;
        switch (length) {
            case 1:
                cp = byte(0);
                break;
            case 2:
                cp = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
                break;
            case 3:
                cp = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
                break;
            // Only length 4 gets here, since 0 was handled above.
            default:
                cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                     (byte(3) & 0x3F);
        }
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t bad;
    for (std::size_t i = 0; i < text.size();) {
        // ASCII bytes skip the call; the result would be the same.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = sequence_length(text, i, bad);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string repair_utf8(std::string_view text) {
    std::string out;
    // A replacement is three bytes long, so repairing a single bad byte adds two; the spare 8
    // absorb four of those before the string must grow.
    out.reserve(text.size() + 8);
    std::size_t bad;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(text, i, bad);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            i += bad;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace tavnor::url
