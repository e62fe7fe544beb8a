// The scope arena's entries: a scope's variables and its link to the enclosing
// scope. Scopes are only ever appended (closures refer to them by index), so a
// scope needs no lifetime tracking; the variables of one scope are few, kept in a
// flat list whose names are compared by length and hash before their bytes.
//
// The call scope of a prepared function body (prepared.h) also has fixed slots:
// every name that scope can ever bind (`this`, the parameters, the body's own
// declarations) has a slot, and a bit says whether the name is bound yet. A name
// read or written by its slot and by its text is the same variable, so the tree
// walker and the prepared body can share one scope.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"
#include "js/value.h"

namespace tavnor::js {

// The hash Vars files a name under: its length and three of its bytes, which is
// enough to tell apart the few names of one scope before their bytes are compared,
// and costs a handful of instructions on the evaluator's hottest path.
inline std::size_t name_hash(std::string_view name) {
    if (name.empty()) return 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
    };
    return (name.size() << 24) ^ (byte(0) << 16) ^ (byte(name.size() / 2) << 8) ^
           byte(name.size() - 1);
}

// Byte equality of two names of the same length, without a library call for the
// short names scripts use.
inline bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// Counts the changes that can move a binding or change which binding a name finds:
// a name bound in a scope for the first time, a name unbound. Prepared nodes keep where
// a name was found while this stands still (prepared_run.cpp). One count for the whole
// process: a change in one engine only makes another look its names up again.
inline std::atomic<std::uint64_t> binding_changes{0};
inline void note_binding_change() {
    binding_changes.fetch_add(1, std::memory_order_relaxed);
}

// The names of a call scope's slots, each once, in slot order.
struct Layout {
    static constexpr std::size_t max_slots = 64;  // one bit each in a std::uint64_t

    std::vector<std::string> names;
    std::vector<std::size_t> hashes;

    // The slot of `name`, or -1.
    int slot(std::string_view name, std::size_t hash) const {
        for (std::size_t i = names.size(); i-- > 0;) {
            if (hashes[i] == hash && same_name(names[i], name)) return static_cast<int>(i);
        }
        return -1;
    }
};

// Storage that is handed out in runs and never given back before the pool dies;
// the runs never move, so pointers into them stay good. Scopes live as long as
// their engine, and so do their slots. Chunks double in size, so that a long run of
// calls makes few of them, and the large ones are backed by huge pages; each
// element is made only when it is handed out, so no page is touched before then.
template <class T>
class ChunkPool {
  public:
    // `count` fresh default-made elements.
    T* take(std::size_t count) {
        if (chunks_.empty() || count > chunks_.back().size - chunks_.back().used) {
            // Past 64 KiB, chunks are whole huge pages.
            chunk_size_ =
                chunk_size_ * 2 * sizeof(T) < (std::size_t{64} << 10) ? chunk_size_ * 2 : big_chunk;
            chunks_.emplace_back(std::max(count, chunk_size_));
        }
        Chunk& chunk = chunks_.back();
        T* run = std::uninitialized_default_construct_n(chunk.first() + chunk.used, count) - count;
        chunk.used += count;
        return run;
    }

    // Takes back the last run handed out, when `run` is it (runs are given back in the
    // reverse order they were taken); any other run stays taken.
    void give_back(T* run, std::size_t count) {
        if (chunks_.empty()) return;
        Chunk& chunk = chunks_.back();
        if (count > chunk.used || run != chunk.first() + (chunk.used - count)) return;
        std::destroy_n(run, count);
        chunk.used -= count;
    }

  private:
    static constexpr std::size_t huge_page = std::size_t{2} << 20;
    static constexpr std::size_t big_chunk = 2 * huge_page / sizeof(T);

    // Raw storage for `size` elements, of which the first `used` are made; a chunk of
    // huge pages starts on one.
    class Chunk {
      public:
        explicit Chunk(std::size_t count) : size(count) {
            std::size_t bytes = count * sizeof(T);
            alignment_ = alignof(std::max_align_t);
            if (bytes >= huge_page) {
                // Whole huge pages, all of them filled with elements.
                bytes = (bytes + huge_page - 1) / huge_page * huge_page;
                size = bytes / sizeof(T);
                alignment_ = huge_page;
            }
            storage_ = ::operator new (bytes, std::align_val_t{alignment_});
            base::advise_huge_pages(storage_, bytes);
        }
        Chunk(Chunk&& other) noexcept
            : size(other.size),
              used(other.used),
              alignment_(other.alignment_),
              storage_(std::exchange(other.storage_, nullptr)) {}
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
        Chunk& operator=(Chunk&&) = delete;
        ~Chunk() {
            if (storage_ == nullptr) return;
            std::destroy_n(first(), used);
            ::operator delete (storage_, std::align_val_t{alignment_});
        }
        T* first() const { return static_cast<T*>(storage_); }

        std::size_t size;
        std::size_t used = 0;

      private:
        std::size_t alignment_;
        void* storage_;
    };

    std::vector<Chunk> chunks_;
    std::size_t chunk_size_ = 16;
};

class Vars {
  public:
    Vars() = default;
    // A call scope with the slots of `layout`, all unbound; `slots` and `bound` are
    // kept by the engine's pools.
    Vars(const Layout* layout, Value* slots, std::uint64_t* bound)
        : layout_(layout), slots_(slots), bound_(bound) {
        *bound_ = 0;
    }
    Vars(Vars&&) = default;
    Vars& operator=(Vars&&) = default;
    // Two scopes never share their slots.
    Vars(const Vars&) = delete;
    Vars& operator=(const Vars&) = delete;

    // Newest first: a name binds once per scope, and the locals a body declares are
    // read far more often than the `this` and parameters bound before them.
    Value* find(std::string_view name, std::size_t hash) {
        if (layout_ != nullptr) {
            const int slot = layout_->slot(name, hash);
            if (slot >= 0) return (*bound_ >> slot & 1) != 0 ? &slots_[slot] : nullptr;
        }
        if (!entries_) return nullptr;
        for (auto entry = entries_->rbegin(); entry != entries_->rend(); ++entry) {
            if (entry->hash == hash && same_name(entry->name, name)) return &entry->value;
        }
        return nullptr;
    }
    const Value* find(std::string_view name, std::size_t hash) const {
        return const_cast<Vars*>(this)->find(name, hash);
    }
    Value* find(std::string_view name) { return find(name, name_hash(name)); }
    const Value* find(std::string_view name) const { return find(name, name_hash(name)); }

    // Binds the name, replacing an earlier binding of it.
    void set(std::string_view name, std::size_t hash, Value value) {
        if (layout_ != nullptr) {
            if (const int slot = layout_->slot(name, hash); slot >= 0) {
                slots_[slot] = std::move(value);
                if ((*bound_ >> slot & 1) == 0) note_binding_change();
                *bound_ |= std::uint64_t{1} << slot;
                return;
            }
        }
        if (Value* slot = find(name, hash)) {
            *slot = std::move(value);
            return;
        }
        if (!entries_) entries_ = std::make_unique<std::vector<Entry>>();
        note_binding_change();
        entries_->emplace_back(std::string(name), hash, std::move(value));
    }
    void set(std::string_view name, Value value) { set(name, name_hash(name), std::move(value)); }
    void erase(std::string_view name) {
        note_binding_change();
        const std::size_t hash = name_hash(name);
        if (layout_ != nullptr) {
            if (const int slot = layout_->slot(name, hash); slot >= 0) {
                *bound_ &= ~(std::uint64_t{1} << slot);
                slots_[slot] = Value{};
            }
        }
        if (entries_)
            std::erase_if(*entries_,
                          [&](const Entry& e) { return e.hash == hash && e.name == name; });
    }
    std::size_t size() const {
        return (entries_ ? entries_->size() : 0) +
               (bound_ != nullptr ? static_cast<std::size_t>(std::popcount(*bound_)) : 0);
    }
    void reserve(std::size_t count) {
        if (!entries_) entries_ = std::make_unique<std::vector<Entry>>();
        entries_->reserve(count);
    }

    // A prepared body's view of its own call scope.
    Value* slots() const { return slots_; }
    std::uint64_t* bound() const { return bound_; }

  private:
    struct Entry {
        std::string name;
        std::size_t hash;
        Value value;
    };
    const Layout* layout_ = nullptr;  // kept alive by the engine's prepared bodies
    Value* slots_ = nullptr;
    std::uint64_t* bound_ = nullptr;
    // The names bound by text, made when the first is: a call scope with slots has none,
    // and its arena entry stays small.
    std::unique_ptr<std::vector<Entry>> entries_;
};

struct Scope {
    // None for the global scope; 0 for a module scope. 32 bits: an index never exceeds
    // the scope limit, and every call adds an entry to the arena.
    std::optional<std::uint32_t> parent;
    Vars vars;
    // The address that import() resolves against for code defined in this scope.
    Text referrer;  // null when there is none
};

}  // namespace tavnor::js
