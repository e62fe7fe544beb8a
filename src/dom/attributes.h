// Attributes: an element's attribute map, always ordered by the byte order of the
// names. A sorted flat list: elements carry few attributes, and lookups and
// enumeration are what the tokenizer, cascade and scripts do most. Read like a
// vector of pairs (range-for, size, contiguous). A list built by the tokenizer owns
// a heap block; the Document moves the pairs of the lists it stores into its pool,
// so that dropping a page does not free one block per element that had any (some
// 28,000 on an article page). A pooled list that grows, or a copy, owns a heap
// block again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "dom/block_room.h"

namespace tavnor::dom {

struct Attribute {
    std::string name;
    std::string value;

    friend bool operator==(const Attribute&, const Attribute&) = default;
};

class Attributes {
  public:
    using value_type = Attribute;
    using const_iterator = const Attribute*;
    using iterator = const Attribute*;

    Attributes() = default;
    Attributes(const Attributes& other) {
        if (other.size_ == 0) return;
        data_ = allocate(other.size_);
        room_.capacity = other.size_;
        room_.heap = 1;
        std::uninitialized_copy(other.begin(), other.end(), data_);
        size_ = other.size_;
    }
    // A move keeps a pooled block where it is, as a moved children list keeps its
    // arena block: both stay valid while their document lives.
    Attributes(Attributes&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          room_(std::exchange(other.room_, BlockRoom{})) {}
    Attributes& operator=(const Attributes& other) {
        if (this != &other) {
            Attributes copy(other);
            swap(copy);
        }
        return *this;
    }
    Attributes& operator=(Attributes&& other) noexcept {
        Attributes moved(std::move(other));
        swap(moved);  // the old pairs go with `moved`
        return *this;
    }
    ~Attributes() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Attribute* data() const { return data_; }
    const_iterator begin() const { return data_; }
    const_iterator end() const { return data_ + size_; }
    const Attribute& operator[](std::size_t i) const { return data_[i]; }

    // The value stored under exactly this name, or null.
    const std::string* find(std::string_view name) const {
        const Attribute* it = lower(name);
        return it != end() && it->name == name ? &it->value : nullptr;
    }
    bool contains(std::string_view name) const { return find(name) != nullptr; }

    // Stores the pair, replacing an existing value; returns the value replaced.
    std::optional<std::string> set(std::string name, std::string value) {
        Attribute* it = lower(name);
        if (it != end() && it->name == name) {
            std::string old = std::move(it->value);
            it->value = std::move(value);
            return old;
        }
        emplace_at(index_of(it), std::move(name), std::move(value));
        return std::nullopt;
    }

    // Adds the pair only when the name is absent (the first value wins); returns
    // whether it was added.
    bool insert(std::string name, std::string value) {
        Attribute* it = lower(name);
        if (it != end() && it->name == name) return false;
        emplace_at(index_of(it), std::move(name), std::move(value));
        return true;
    }

    // Where `name` is stored or would go, so that a reader that must act between
    // the lookup and the insertion (a tokenizer reporting a duplicate before it
    // reads the value) searches once.
    struct Position {
        std::size_t index = 0;
        bool present = false;
    };
    Position position(std::string_view name) const {
        const Attribute* it = lower(name);
        return {static_cast<std::size_t>(it - begin()), it != end() && it->name == name};
    }

    // Adds a pair under a name that position() found absent, with no change in
    // between, at the place it gave. The strings are built where they are stored
    // from whatever makes a std::string (a moved string, or bytes that convert),
    // instead of being built first and moved in twice.
    template <typename Name, typename Value>
    void insert_at(Position where, Name&& name, Value&& value) {
        emplace_at(where.index, std::forward<Name>(name), std::forward<Value>(value));
    }

    // Removes the pair; returns its value, or nothing when the name was absent.
    std::optional<std::string> erase(std::string_view name) {
        Attribute* it = lower(name);
        if (it == end() || it->name != name) return std::nullopt;
        std::string old = std::move(it->value);
        std::move(it + 1, data_ + size_, it);
        std::destroy_at(data_ + size_ - 1);
        --size_;
        return old;
    }

    void swap(Attributes& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(room_, other.room_);
    }

    friend bool operator==(const Attributes& a, const Attributes& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    friend class Document;

    // Takes over the pairs of `from` in `block`, room the document's pool set aside
    // for from.size() pairs, each string moved by `move_string`. `from` is left
    // empty, as a move leaves it; this list must be empty.
    template <typename MoveString>
    void adopt_into(Attributes& from, Attribute* block, MoveString move_string) {
        for (std::uint32_t i = 0; i < from.size_; ++i) {
            Attribute* to = std::construct_at(block + i);
            move_string(to->name, std::move(from.data_[i].name));
            move_string(to->value, std::move(from.data_[i].value));
        }
        data_ = block;
        size_ = from.size_;
        room_.capacity = from.size_;
        room_.heap = 0;
        std::destroy(from.data_, from.data_ + from.size_);
        from.size_ = 0;
    }

    Attribute* lower(std::string_view name) const {
        return std::lower_bound(data_, data_ + size_, name,
                                [](const Attribute& a, std::string_view n) { return a.name < n; });
    }
    std::size_t index_of(const Attribute* it) const { return static_cast<std::size_t>(it - data_); }

    static Attribute* allocate(std::size_t count) {
        return static_cast<Attribute*>(::operator new(count * sizeof(Attribute)));
    }

    // Builds a pair at `index` (at most size()), shifting the later ones up.
    template <typename... Args>
    void emplace_at(std::size_t index, Args&&... args) {
        if (size_ == room_.capacity) {
            regrow_with(index, std::forward<Args>(args)...);
            return;
        }
        if (index == size_) {
            std::construct_at(data_ + size_, std::forward<Args>(args)...);
        } else {
            Attribute made(std::forward<Args>(args)...);
            std::construct_at(data_ + size_, std::move(data_[size_ - 1]));
            std::move_backward(data_ + index, data_ + size_ - 1, data_ + size_);
            data_[index] = std::move(made);
        }
        ++size_;
    }
    // emplace_at on a full list: the pairs move to a heap block twice the size,
    // with the new one built in its place. A pooled block is left to the pool.
    template <typename... Args>
    void regrow_with(std::size_t index, Args&&... args) {
        const std::size_t capacity = room_.capacity == 0 ? 1 : std::size_t{room_.capacity} * 2;
        Attribute* block = allocate(capacity);
        std::construct_at(block + index, std::forward<Args>(args)...);
        std::uninitialized_move(data_, data_ + index, block);
        std::uninitialized_move(data_ + index, data_ + size_, block + index + 1);
        const std::uint32_t size = size_;
        release();
        data_ = block;
        size_ = size + 1;
        room_.capacity = static_cast<std::uint32_t>(capacity);
        room_.heap = 1;
    }
    // Destroys the pairs and hands a heap block back.
    void release() {
        std::destroy(data_, data_ + size_);
        if (room_.heap) ::operator delete(data_);
        data_ = nullptr;
        size_ = 0;
        room_ = BlockRoom{};
    }

    Attribute* data_ = nullptr;  // sorted by name; names are unique
    std::uint32_t size_ = 0;
    BlockRoom room_;
};

}  // namespace tavnor::dom
