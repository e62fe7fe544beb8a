/*
 * Decodes base64 through one shared core, decode_unpadded, which looks each character up in a
 * table built at compile time and gathers six bits at a time. The two public functions differ in
 * what they strip first and in whether leftover bits must be zero; an "=" they leave in place
 * fails the table lookup.
 */
#include "url/base64.h"

#include <array>
#include <cstdint>

namespace tavnor::url {
namespace {

constexpr std::int8_t not_base64 = -1;

constexpr std::array<std::int8_t, 256> build_values() {
    std::array<std::int8_t, 256> values{};
    values.fill(not_base64);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        // The cast matters where char is signed: a byte above 0x7F would otherwise be a negative
        // index.
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return values;
}

constexpr std::array<std::int8_t, 256> base64_values = build_values();

enum class TrailingBits { MustBeZero, Ignored };

// Decodes characters of the alphabet only (no padding); a remainder of one character
// cannot carry a byte and is refused.
std::expected<std::string, Error> decode_unpadded(std::string_view text, TrailingBits trailing) {
    if (text.size() % 4 == 1) return std::unexpected(Error::InvalidBase64);
    std::string out;
    // Seven characters give 7 / 4 * 3 + 2 = 5 bytes, exactly what they decode to.
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const std::int8_t value = base64_values[static_cast<unsigned char>(c)];
        if (value == not_base64) return std::unexpected(Error::InvalidBase64);
        // Old bits fall off the top harmlessly, as at most 12 are ever pending.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // "TQ" is 19 and 16: the top eight bits make "M" and the last four are zero. "TR" leaves a 1
    // there and is refused when zeros are required. After whole groups bits is 0, so the mask is 0
    // and the test passes.
    if (trailing == TrailingBits::MustBeZero && (buffer & ((1u << bits) - 1)) != 0) {
        return std::unexpected(Error::InvalidBase64);
    }
    return out;
}

bool is_ascii_whitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::expected<std::string, Error> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::unexpected(Error::InvalidBase64);
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    // A third "=" (or one inside the data) is caught by the alphabet check.
    return decode_unpadded(text.substr(0, text.size() - padding), TrailingBits::MustBeZero);
}

std::expected<std::string, Error> forgiving_base64_decode(std::string_view text) {
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!is_ascii_whitespace(c)) compact.push_back(c);
    }
    std::string_view data = compact;
    // The length is taken after white space is gone, so "TQ = =" counts as four. "TQ=" has three,
    // keeps its "=" and is refused.
    if (data.size() % 4 == 0) {
        if (data.ends_with("==")) {
            data.remove_suffix(2);
        } else if (data.ends_with('=')) {
            data.remove_suffix(1);
        }
    }
    return decode_unpadded(data, TrailingBits::Ignored);
}

}  // namespace tavnor::url
