// Byte searches of the tokenizer beyond what memchr offers.
#pragma once

#include <bit>
#include <cstddef>
#include <string_view>

#include "base/compiler.h"

#if TAVNOR_SSE2
#include <emmintrin.h>
#endif

namespace tavnor::html {

// Index of the first `a` or `b` at or after `from`, or npos: one pass over a text
// run where a memchr for each byte would read it twice.
inline std::size_t find_either(std::string_view text, char a, char b, std::size_t from) {
    if (from >= text.size()) return std::string_view::npos;
    const char* const begin = text.data();
    const char* at = begin + from;
    const char* const end = begin + text.size();
#if TAVNOR_SSE2
    const __m128i want_a = _mm_set1_epi8(a);
    const __m128i want_b = _mm_set1_epi8(b);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, want_a), _mm_cmpeq_epi8(bytes, want_b))));
        if (hits != 0) {
            return static_cast<std::size_t>(at - begin) +
                   static_cast<std::size_t>(std::countr_zero(hits));
        }
    }
#endif
    for (; at < end; ++at) {
        if (*at == a || *at == b) return static_cast<std::size_t>(at - begin);
    }
    return std::string_view::npos;
}

}  // namespace tavnor::html
