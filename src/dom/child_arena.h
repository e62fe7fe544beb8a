// ChildArena: where a Document keeps the children lists of its nodes. OPTIMIZATION: a
// page of 400,000 nodes has some 170,000 lists, most of one or two handles; allocating
// each from the heap, regrowing it as it fills and freeing it with the document cost a
// quarter of a parse. Blocks here are carved from large chunks, recycled through a free
// list per power-of-two size, and released all at once with the document.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "dom/node_id.h"

namespace tavnor::dom {

class ChildArena {
  public:
    // Blocks hold 1, 2, 4, ... 2^31 handles.
    static constexpr std::size_t size_classes = 32;

    ChildArena() = default;
    // The chunks go with the move; the source is left empty, not pointing into them.
    ChildArena(ChildArena&& other) noexcept { *this = std::move(other); }
    ChildArena& operator=(ChildArena&& other) noexcept {
        chunks_ = std::move(other.chunks_);
        other.chunks_.clear();
        bump_ = std::exchange(other.bump_, nullptr);
        left_ = std::exchange(other.left_, 0);
        vacant_ = std::exchange(other.vacant_, {});
        return *this;
    }
    ChildArena(const ChildArena&) = delete;
    ChildArena& operator=(const ChildArena&) = delete;

    // A block for `capacity` handles, a power of two below 2^size_classes. The
    // memory is uninitialised (NodeId is trivially copyable). OPTIMIZATION: inline, as lists
    // regrow some 280,000 times on a big page: a recycled block or the next piece
    // of the current chunk, and only a new chunk out of line.
    NodeId* take(std::size_t capacity) {
        const std::size_t cls = size_class(capacity);
        if (Vacant* block = vacant_[cls]) {
            vacant_[cls] = block->next;
            return reinterpret_cast<NodeId*>(block);
        }
        if (left_ < capacity) start_chunk(capacity);
        NodeId* block = bump_;
        bump_ += capacity;
        left_ -= capacity;
        return block;
    }
    // Returns a block taken with this capacity, for reuse by the next take.
    void give_back(NodeId* block, std::size_t capacity) {
        const std::size_t cls = size_class(capacity);
        auto* vacant = reinterpret_cast<Vacant*>(block);
        vacant->next = vacant_[cls];
        vacant_[cls] = vacant;
    }

  private:
    static std::size_t size_class(std::size_t capacity) {
        return static_cast<std::size_t>(std::countr_zero(capacity));
    }
    // Starts a new chunk with room for at least `capacity` handles.
    void start_chunk(std::size_t capacity);

    // A vacant block's first bytes link it to the next vacant block of its size.
    struct Vacant {
        Vacant* next;
    };
    static_assert(sizeof(Vacant) <= sizeof(NodeId));

    std::vector<std::unique_ptr<std::byte[]>> chunks_;
    NodeId* bump_ = nullptr;  // next unused handle of the newest chunk
    std::size_t left_ = 0;    // handles left after bump_
    std::array<Vacant*, size_classes> vacant_{};
};

}  // namespace tavnor::dom
