#include "dom/child_arena.h"

#include <algorithm>
#include <bit>

namespace tavnor::dom {
namespace {

// Chunks grow with the document, so that a small document stays small and a big
// page needs only a few dozen chunks.
constexpr std::size_t first_chunk = 256;         // handles (6 KiB)
constexpr std::size_t largest_chunk = 1u << 17;  // handles (3 MiB)

}  // namespace

void ChildArena::start_chunk(std::size_t capacity) {
    // The rest of the current chunk is left unused: blocks are small next to it.
    const std::size_t grown = first_chunk << std::min<std::size_t>(chunks_.size(), 9);
    const std::size_t size = std::max(capacity, std::min(largest_chunk, grown));
    // Raw bytes: handles are plain values written before they are read.
    chunks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size * sizeof(NodeId)));
    bump_ = reinterpret_cast<NodeId*>(chunks_.back().get());
    left_ = size;
}

}  // namespace tavnor::dom
