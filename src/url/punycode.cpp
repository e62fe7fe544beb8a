/*
 * Converts a single label between code points and Punycode (RFC 3492), without adding or stripping
 * an "xn--" prefix. Both directions treat the ASCII characters as a first block, then each
 * remaining character as a variable-length number that says how far to advance code point and
 * position together. Encoder and decoder must update n, bias and the running count in the same way
 * through adapt and threshold, so a change on one side needs its match on the other. A count that
 * outgrows 32 bits yields nullopt.
 */
#include "url/punycode.h"

#include <cstdint>

namespace tavnor::url {
namespace {

constexpr std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
constexpr std::uint32_t initial_n = 128, initial_bias = 72;

// Derives the next bias from the size of the last number, damping the first one far more. For
// delta 745, 6 points and first set: 745 / 700 is 1, 1 / 6 adds 0, the loop is skipped, and 36 * 1
// / 39 gives bias 0.
std::uint32_t adapt(std::uint32_t delta, std::uint32_t points, bool first) {
    delta = first ? delta / damp : delta / 2;
    delta += delta / points;
    std::uint32_t k = 0;
    while (delta > ((base - tmin) * tmax) / 2) {
        delta /= base - tmin;
        k += base;
    }
    return k + (base - tmin + 1) * delta / (delta + skew);
}

// Clamps k - bias to 1..26, subtracting only when k is larger so it cannot wrap. With bias 72, k =
// 72 gives 1 and k = 108 gives 26.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
    return k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
}

char encode_digit(std::uint32_t digit) {
    return static_cast<char>(digit < 26 ? 'a' + digit : '0' + (digit - 26));
}

}  // namespace

std::optional<std::u32string> punycode_decode(std::string_view input) {
    constexpr std::uint32_t max_code_point = 0x10FFFF;
    std::u32string output;
    // The last hyphen is the delimiter, as the ASCII part may contain hyphens itself.
    const std::size_t delimiter = input.rfind('-');
    std::size_t pos = 0;
    if (delimiter != std::string_view::npos) {
        for (std::size_t i = 0; i < delimiter; ++i) {
            if (static_cast<unsigned char>(input[i]) >= 0x80) return std::nullopt;
            output.push_back(static_cast<char32_t>(input[i]));
        }
        pos = delimiter + 1;
    }
    std::uint32_t n = initial_n, bias = initial_bias;
    std::uint64_t i = 0;
    while (pos < input.size()) {
        const std::uint64_t old_i = i;
        std::uint64_t w = 1;
        for (std::uint32_t k = base;; k += base) {
            if (pos >= input.size()) return std::nullopt;
            const char c = input[pos++];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') {
                digit = static_cast<std::uint32_t>(c - '0') + 26;
            } else if (c >= 'a' && c <= 'z') {
                digit = static_cast<std::uint32_t>(c - 'a');
            } else if (c >= 'A' && c <= 'Z') {
                digit = static_cast<std::uint32_t>(c - 'A');
            } else {
                return std::nullopt;
            }
            // For "bcher-kva" the digits 10, 21 and 0 give 10 + 21 * 35 = 745.
            i += digit * w;
            if (i > 0xFFFFFFFFu) return std::nullopt;
            const std::uint32_t t = threshold(k, bias);
            if (digit < t) break;
            w *= base - t;
            if (w > 0xFFFFFFFFu) return std::nullopt;
        }
        const auto points = static_cast<std::uint32_t>(output.size() + 1);
        bias = adapt(static_cast<std::uint32_t>(i - old_i), points, old_i == 0);
        // The quotient advances the code point and the remainder is the insert position: 745 with
        // 6 points gives 128 + 124 = U+00FC at index 1.
        const std::uint64_t next_n = n + i / points;
        if (next_n > max_code_point) return std::nullopt;
        n = static_cast<std::uint32_t>(next_n);
        i %= points;
        if (n < 0x80 || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
        output.insert(output.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
        // Moves past the inserted character; i is then nonzero, so old_i == 0 holds only for the
        // first number.
        ++i;
    }
    return output;
}

std::optional<std::string> punycode_encode(std::u32string_view input) {
    std::string output;
    for (char32_t cp : input) {
        if (cp < 0x80) output.push_back(static_cast<char>(cp));
    }
    const std::size_t basic = output.size();
    std::size_t handled = basic;
    // An all-ASCII label keeps the trailing hyphen: "abc" becomes "abc-".
    if (basic > 0) output.push_back('-');
    std::uint32_t n = initial_n, bias = initial_bias;
    std::uint64_t delta = 0;
    while (handled < input.size()) {
        char32_t next = 0x10FFFF + 1;
        for (char32_t cp : input) {
            if (cp >= n && cp < next) next = cp;
        }
        // Each skipped code point value costs one step per possible position. For U+00FC after "b"
        // in the example above this adds 124 * 6 = 744, and the "b" before it makes 745.
        delta += std::uint64_t(next - n) * (handled + 1);
        if (delta > 0xFFFFFFFFu) return std::nullopt;
        n = next;
        for (char32_t cp : input) {
            if (cp < n && ++delta > 0xFFFFFFFFu) return std::nullopt;
            if (cp != n) continue;
            std::uint64_t q = delta;
            for (std::uint32_t k = base;; k += base) {
                const std::uint32_t t = threshold(k, bias);
                if (q < t) break;
                // 745 gives 1 + 744 % 35 = 10, 'k', and leaves 21, which gives 'v' and then a
                // final 'a'.
                output.push_back(
                    encode_digit(static_cast<std::uint32_t>(t + (q - t) % (base - t))));
                q = (q - t) / (base - t);
            }
            output.push_back(encode_digit(static_cast<std::uint32_t>(q)));
            bias = adapt(static_cast<std::uint32_t>(delta), static_cast<std::uint32_t>(handled + 1),
                         handled == basic);
            delta = 0;
            ++handled;
        }
        // Steps over the last position for n, in line with the move to the next code point value.
        ++delta;
        ++n;
    }
    return output;
}

}  // namespace tavnor::url
