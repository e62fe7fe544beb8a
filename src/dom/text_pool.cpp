#include "dom/text_pool.h"

#include <algorithm>

namespace tavnor::dom {
namespace {

// Chunks grow with the document, so that a small document stays small and a big
// page needs a few dozen chunks.
constexpr std::size_t first_chunk = 4096;        // bytes
constexpr std::size_t largest_chunk = 1u << 20;  // bytes

}  // namespace

const char* TextPool::copy_to_new_chunk(std::string_view bytes) {
    // A text larger than a quarter of a chunk gets a chunk of its own, so that the
    // current chunk's rest is not given up for it.
    if (bytes.size() > largest_chunk / 4) {
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(bytes.size()));
        char* at = chunks_.back().get();
        std::memcpy(at, bytes.data(), bytes.size());
        return at;  // bump_ still points into the current chunk
    }
    // The rest of the current chunk is left unused: texts are small next to it.
    const std::size_t grown = first_chunk << std::min<std::size_t>(chunks_.size(), 8);
    const std::size_t size = std::max(bytes.size(), std::min(largest_chunk, grown));
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    bump_ = chunks_.back().get();
    left_ = size;
    return copy(bytes);
}

}  // namespace tavnor::dom
