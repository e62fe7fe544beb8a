// NodeId: the handle of one node in one Document. A plain 24-byte value, compared
// and hashed by value; styles, layout boxes, images and listeners are keyed by it.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace tavnor::dom {

struct NodeId {
    std::uint64_t document = 0;    // identity of the Document that issued the handle
    std::size_t index = 0;         // slot position in the document's arena
    std::uint64_t generation = 0;  // the slot's generation when the handle was issued

    friend bool operator==(const NodeId&, const NodeId&) = default;
    friend auto operator<=>(const NodeId&, const NodeId&) = default;
};

// Debug form: "NodeId { document: 1, index: 4, generation: 0 }".
std::string to_string(const NodeId& id);
std::ostream& operator<<(std::ostream& out, const NodeId& id);

}  // namespace tavnor::dom

template <>
struct std::hash<tavnor::dom::NodeId> {
    std::size_t operator()(const tavnor::dom::NodeId& id) const noexcept {
        // Mix the three fields; index varies most, identity and generation rarely.
        std::uint64_t h = id.index * 0x9E3779B97F4A7C15ull;
        h ^= id.document + 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= id.generation + 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return static_cast<std::size_t>(h);
    }
};
