#include "text/utf8.h"

#include <cstring>

#include "base/compiler.h"

#if TAVNOR_SSE2
#include <emmintrin.h>
#endif

namespace tavnor::text {
namespace {

// The allowed range of the second byte after each lead byte, as in decode().
struct Lead {
    std::uint8_t length;  // 0 = not a lead byte
    std::uint8_t low;
    std::uint8_t high;
};

constexpr Lead lead_of(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b < 0xC2) return {0, 0, 0};
    if (b < 0xE0) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b < 0xF0) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b < 0xF4) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Index of the first byte at or after `i` that is not ASCII, or one at most seven
// bytes before the end. OPTIMIZATION: most page text is ASCII, so it is passed over 32
// and then 8 bytes at a time, and the caller looks at what is left one byte at a time.
std::size_t skip_ascii(const unsigned char* p, std::size_t i, std::size_t n) {
#if TAVNOR_SSE2
    for (; i + 32 <= n; i += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
    }
    return i;
}

}  // namespace

Scan scan(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        i = skip_ascii(p, i, n);
        if (i >= n) break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        Lead lead = lead_of(p[i]);
        if (lead.length == 0) return {i, false};
        for (std::size_t k = 1; k < lead.length; ++k) {
            if (i + k >= n) return {i, true};  // cut off, valid so far
            unsigned char c = p[i + k];
            bool ok = k == 1 ? (c >= lead.low && c <= lead.high) : (c >= 0x80 && c <= 0xBF);
            if (!ok) return {i, false};
        }
        i += lead.length;
    }
    return {i, true};
}

std::u32string code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) out.push_back(next(text, at));
    return out;
}

std::string repaired(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t at = 0; at < text.size();) {
        const Decoded d = decode(text, at);
        if (d.valid) {
            out.append(text.substr(at, d.length));
        } else {
            out.append(replacement_utf8);
        }
        at += d.length;
    }
    return out;
}

}  // namespace tavnor::text
