// A hash of a short text's length and edge bytes, read as two overlapping loads:
// enough to tell property and selector names apart, and far cheaper than hashing
// every byte.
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

}  // namespace tavnor::css
