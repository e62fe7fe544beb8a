// FlatIndex: a map from 64-bit hashes to 32-bit positions in one open-addressed
// array, for the Cascader's memo tables: no node per entry, one probe sequence per
// lookup. Entries are never removed.
// OPTIMIZATION: the memos look up once or twice per element, and a node-based map costs
// an allocation per entry and a cache miss per probe.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tavnor::css {

class FlatIndex {
  public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // The position stored under `hash`, or none.
    std::uint32_t find(std::uint64_t hash) const {
        if (slots_.empty()) return none;
        for (std::size_t i = home(hash);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.value == none) return none;
            if (slot.hash == hash) return slot.value;
        }
    }
    // Stores `value` under `hash` and returns what was stored there before, or none.
    std::uint32_t exchange(std::uint64_t hash, std::uint32_t value) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        for (std::size_t i = home(hash);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.value == none) {
                slot = Slot{hash, value};
                ++count_;
                return none;
            }
            if (slot.hash == hash) {
                const std::uint32_t before = slot.value;
                slot.value = value;
                return before;
            }
        }
    }

    // Room for `count` entries without growing on the way.
    void reserve(std::size_t count) {
        std::size_t size = 256;
        while (size < count * 2) size *= 2;
        if (size <= slots_.size()) return;
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.value != none) exchange(slot.hash, slot.value);
        }
    }

    // Empties the index. Its slots are kept for the next use, unless it used few
    // of many (a small page's walk after a large one's), which would make every
    // later clear pay for the large one: those are let go.
    void clear() {
        if (count_ * 8 < slots_.size()) {
            slots_ = {};
            mask_ = 0;
        } else {
            std::fill(slots_.begin(), slots_.end(), Slot{});
        }
        count_ = 0;
    }
    std::size_t bytes() const { return slots_.capacity() * sizeof(Slot); }

  private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t value = none;
    };
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash ^ (hash >> 29)) * 0x9E3779B97F4A7C15ull >> 20) &
               mask_;
    }
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (const Slot& slot : old) {
            if (slot.value != none) exchange(slot.hash, slot.value);
        }
    }

    std::vector<Slot> slots_;
    // The slot count less one, kept beside it: every probe step and every home
    // position takes it, and the vector would work it out from two pointers.
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};

}  // namespace tavnor::css
