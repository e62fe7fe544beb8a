// A hash of a short text's length and edge bytes, read as two overlapping loads:
// enough to tell property and selector names apart, and far cheaper than hashing
// every byte; and the equality that confirms a hit.
// OPTIMIZATION: names are hashed for every element and candidate, and names differ in
// length or edges far more often than in their middle.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace tavnor::css {

inline std::uint64_t short_text_hash(std::string_view text) {
    std::uint64_t head = 0, tail = 0;
    const std::size_t size = text.size();
    if (size >= 8) {
        std::memcpy(&head, text.data(), 8);
        std::memcpy(&tail, text.data() + size - 8, 8);
    } else {
        for (std::size_t i = 0; i < size; ++i) {
            head |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        }
    }
    std::uint64_t hash = (head ^ (std::uint64_t{size} << 56)) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ (hash >> 32) ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return hash ^ (hash >> 29);
}

// Whether two short texts (property names, values) are equal, by words: a call into
// the library's compare costs more than the whole test for the few bytes of a name.
inline bool same_short_text(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    if (size < 4) {
        for (std::size_t i = 0; i < size; ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    if (size < 8) {  // two overlapping four-byte words
        std::uint32_t x = 0, y = 0, x_end = 0, y_end = 0;
        std::memcpy(&x, a.data(), 4);
        std::memcpy(&y, b.data(), 4);
        std::memcpy(&x_end, a.data() + size - 4, 4);
        std::memcpy(&y_end, b.data() + size - 4, 4);
        return x == y && x_end == y_end;
    }
    std::uint64_t x = 0, y = 0;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        std::memcpy(&x, a.data() + at, 8);
        std::memcpy(&y, b.data() + at, 8);
        if (x != y) return false;
    }
    // The last eight bytes, overlapping the words before when the size is not a
    // multiple of eight.
    std::memcpy(&x, a.data() + size - 8, 8);
    std::memcpy(&y, b.data() + size - 8, 8);
    return x == y;
}

}  // namespace tavnor::css
