#include "dom/byte_pool.h"

#include <algorithm>

namespace tavnor::dom {
namespace {

// Chunks grow with the document, so that a small document stays small and a big
// page needs a few dozen chunks.
constexpr std::size_t first_chunk = 4096;        // bytes
constexpr std::size_t largest_chunk = 1u << 20;  // bytes

}  // namespace

char* BytePool::take_from_new_chunk(std::size_t size) {
    // A piece larger than a quarter of a chunk gets a chunk of its own, so that the
    // current chunk's rest is not given up for it; bump_ stays in the current one.
    if (size > largest_chunk / 4) {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        return chunks_.back().get();
    }
    // The rest of the current chunk is left unused: pieces are small next to it.
    const std::size_t grown = first_chunk << std::min<std::size_t>(chunks_.size(), 8);
    const std::size_t chunk = std::max(size, std::min(largest_chunk, grown));
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(chunk));
    bump_ = chunks_.back().get();
    left_ = chunk;
    return take(size);
}

}  // namespace tavnor::dom
