// The HTML standard's named character references (§13.5), for the tokenizer's reference
// decoding. The table itself is generated (tools/gen_named_references.py).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavnor::html {

struct NamedReference {
    std::string_view name;   // without the '&'; ends with ';' except for the legacy names
    std::string_view value;  // UTF-8 of the one or two code points it stands for
};

// Sorted by the bytes of the names.
extern const std::array<NamedReference, 2231> named_references;

// The entry named exactly `name`, or null. A hash lookup.
const NamedReference* find_named_reference(std::string_view name);

// Most names, ';' included, and every value are at most eight bytes: packed into one
// number (the bytes as they lie in memory), names compare and values are written
// in one step.
inline constexpr std::size_t packed_name_bytes = 8;
// `name` (at most eight bytes) packed, the bytes after it zero.
std::uint64_t pack_name(std::string_view name);
struct PackedMatch {
    const NamedReference* entry;  // null when no name matches
    std::uint64_t value;          // the entry's value packed, the bytes after it zero
};
// The entry whose name, at most eight bytes, packs to `packed`. Filed under a hash
// of the packed number itself, so that the decoder need not hash the name byte by
// byte.
PackedMatch find_packed_named_reference(std::uint64_t packed);

}  // namespace tavnor::html
