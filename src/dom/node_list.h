// NodeList: a node's children, in document order. Read like a vector of handles
// (range-for, size, operator[], contiguous, so a std::span views it); the Document
// keeps the lists of its nodes in its ChildArena and changes them only through its
// own methods. A list copied out of a document, or grown from outside through
// push_back, owns heap memory instead.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "base/compiler.h"
#include "dom/block_room.h"
#include "dom/child_arena.h"
#include "dom/node_id.h"

namespace tavnor::dom {

class NodeList {
  public:
    using value_type = NodeId;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const NodeId&;
    using const_reference = const NodeId&;
    using pointer = const NodeId*;
    using const_pointer = const NodeId*;
    using iterator = const NodeId*;
    using const_iterator = const NodeId*;
    using reverse_iterator = std::reverse_iterator<const NodeId*>;
    using const_reverse_iterator = reverse_iterator;

    NodeList() = default;
    NodeList(const NodeList& other) { copy_from(other.data_, other.size_); }
    NodeList(NodeList&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          room_(std::exchange(other.room_, BlockRoom{})) {}
    // By value: one assignment for copies and moves.
    NodeList& operator=(NodeList other) noexcept {
        swap(other);
        return *this;
    }
    ~NodeList() {
        if (room_.heap) ::operator delete(data_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const NodeId* data() const { return data_; }
    const NodeId* begin() const { return data_; }
    const NodeId* end() const { return data_ + size_; }
    reverse_iterator rbegin() const { return reverse_iterator(end()); }
    reverse_iterator rend() const { return reverse_iterator(begin()); }
    const NodeId& operator[](std::size_t i) const { return data_[i]; }
    const NodeId& front() const { return data_[0]; }
    const NodeId& back() const { return data_[size_ - 1]; }

    // A copy as a vector, for callers that keep or change the list on their own.
    // Explicit, so that binding a `const std::vector<NodeId>&` to a list does not
    // silently copy it on every call.
    explicit operator std::vector<NodeId>() const { return std::vector<NodeId>(begin(), end()); }

    // Adds a handle at the end. For code outside the document (which then no
    // longer vouches for the links); the document grows its lists in its arena.
    void push_back(NodeId id) {
        if (size_ == room_.capacity) regrow(nullptr, grown_capacity());
        data_[size_++] = id;
    }

    void swap(NodeList& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(room_, other.room_);
    }

    friend bool operator==(const NodeList& a, const NodeList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const NodeList& a, const std::vector<NodeId>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    friend class Document;

    void push_back(NodeId id, ChildArena& arena) {
        if (size_ == room_.capacity) {
            // Nearly every list gets its first block here, most their only one:
            // inline, as nothing needs copying or handing back.
            if (room_.capacity == 0) {
                data_ = arena.take(first_capacity);
                room_.capacity = first_capacity;
            } else {
                grow_in(arena);
            }
        }
        data_[size_++] = id;
    }
    // Puts the handle at position `at` (at most size()).
    void insert(std::size_t at, NodeId id, ChildArena& arena) {
        if (size_ == room_.capacity) regrow(&arena, grown_capacity());
        std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(NodeId));
        data_[at] = id;
        ++size_;
    }
    void append(std::span<const NodeId> ids, ChildArena& arena) {
        if (ids.empty()) return;
        const std::size_t wanted = size_ + ids.size();
        if (wanted > room_.capacity) regrow(&arena, std::bit_ceil(wanted));
        std::memcpy(data_ + size_, ids.data(), ids.size() * sizeof(NodeId));
        size_ = static_cast<std::uint32_t>(wanted);
    }
    void pop_back() { --size_; }
    // Removes every occurrence of the handle, keeping the others in order.
    void erase(NodeId id) {
        NodeId* kept = std::remove(data_, data_ + size_, id);
        size_ = static_cast<std::uint32_t>(kept - data_);
    }
    // Empties the list and hands its memory back.
    void release(ChildArena& arena) {
        if (room_.heap) {
            ::operator delete(data_);
        } else if (room_.capacity != 0) {
            arena.give_back(data_, room_.capacity);
        }
        data_ = nullptr;
        size_ = 0;
        room_ = BlockRoom{};
    }

    // A first block holds one handle: about three lists in four of an article page
    // never get a second child (a link's or a cell's text). Starting at two saved
    // under 1% of a parse for about a quarter more list memory.
    static constexpr std::uint32_t first_capacity = 1;
    std::size_t grown_capacity() const {
        return room_.capacity == 0 ? first_capacity : std::size_t{room_.capacity} * 2;
    }

    // Moves the handles to a block of `capacity` (a power of two): from the arena
    // when there is one, else from the heap. OPTIMIZATION: kept out of line, so that push_back
    // is small enough to inline where the document appends.
    TAVNOR_NOINLINE void regrow(ChildArena* arena, std::size_t capacity) {
        NodeId* block = arena ? arena->take(capacity)
                              : static_cast<NodeId*>(::operator new(capacity * sizeof(NodeId)));
        if (size_ != 0) std::memcpy(block, data_, size_ * sizeof(NodeId));
        if (room_.heap) {
            ::operator delete(data_);
        } else if (room_.capacity != 0 && arena != nullptr) {
            arena->give_back(data_, room_.capacity);
        }  // an arena block grown from outside stays with the arena until it goes
        data_ = block;
        room_.capacity = static_cast<std::uint32_t>(capacity);
        room_.heap = arena ? 0 : 1;
    }

    // push_back's regrowth: twice the room, from the arena. A tree builder's lists
    // come here some 116,000 times a page, two in three of them to make room for a
    // second child, so that case copies its one handle without a library call.
    TAVNOR_NOINLINE void grow_in(ChildArena& arena) {
        const std::size_t capacity = std::size_t{room_.capacity} * 2;
        NodeId* block = arena.take(capacity);
        if (size_ == 1) {
            block[0] = data_[0];
        } else {
            std::memcpy(block, data_, size_ * sizeof(NodeId));
        }
        if (room_.heap) {
            ::operator delete(data_);
        } else {
            arena.give_back(data_, room_.capacity);
        }
        data_ = block;
        room_.capacity = static_cast<std::uint32_t>(capacity);
        room_.heap = 0;
    }

    void copy_from(const NodeId* ids, std::size_t count) {
        if (count == 0) return;
        const std::size_t capacity = std::bit_ceil(count);
        data_ = static_cast<NodeId*>(::operator new(capacity * sizeof(NodeId)));
        std::memcpy(data_, ids, count * sizeof(NodeId));
        size_ = static_cast<std::uint32_t>(count);
        room_.capacity = static_cast<std::uint32_t>(capacity);
        room_.heap = 1;
    }

    NodeId* data_ = nullptr;
    std::uint32_t size_ = 0;
    BlockRoom room_;
};

}  // namespace tavnor::dom
