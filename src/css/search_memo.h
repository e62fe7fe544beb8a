// SearchMemo: the outcomes of the stack matcher's ancestor searches, remembered
// while the element the search starts above stays open. Whether the left part of
// a selector (its compounds before some combinator, and those combinators) matches
// above an open element, and the steps that took, follow from that element's
// ancestors alone: every child of the element, and every rule with the same left
// part (`main section p`, `main section a`), gets the same answer for the same
// steps. Used by the StackMatcher.
#pragma once

#include <cstdint>
#include <vector>

namespace tavnor::css {

class SearchMemo {
  public:
    static constexpr std::uint64_t max_steps = 0xFFFFFFFF;  // more are not remembered
    struct Outcome {
        std::uint32_t steps;
        bool found;
    };

    // The outcome of the left part `prefix` above the open element numbered
    // `serial`, or null. `is_open(position, serial)` tells whether that element is
    // still open (numbers are never given twice), so that entries of closed
    // elements can be dropped when the table fills.
    const Outcome* find(std::uint32_t prefix, std::uint32_t serial) const {
        if (slots_.empty()) return nullptr;
        const std::uint64_t key = key_of(prefix, serial);
        for (std::size_t i = home(key);; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.outcome;
        }
    }
    template <class IsOpen>
    void add(std::uint32_t prefix, std::uint32_t serial, std::uint32_t position, Outcome outcome,
             IsOpen&& is_open) {
        if ((count_ + 1) * 2 > slots_.size()) rebuild(is_open);
        place(Slot{key_of(prefix, serial), position, outcome, true});
        ++count_;
    }

  private:
    struct Slot {
        std::uint64_t key = 0;
        std::uint32_t position = 0;  // of the element in the stack
        Outcome outcome{};
        bool used = false;
    };
    static std::uint64_t key_of(std::uint32_t prefix, std::uint32_t serial) {
        return std::uint64_t{serial} << 32 | prefix;
    }
    std::size_t mask() const { return mask_; }
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }
    void place(const Slot& slot) {
        std::size_t i = home(slot.key);
        while (slots_[i].used) i = (i + 1) & mask();
        slots_[i] = slot;
    }
    // Keeps the entries of open elements, in a table at least four times their number.
    template <class IsOpen>
    void rebuild(IsOpen&& is_open) {
        std::vector<Slot> live;
        for (const Slot& slot : slots_) {
            if (slot.used && is_open(slot.position, static_cast<std::uint32_t>(slot.key >> 32))) {
                live.push_back(slot);
            }
        }
        std::size_t size = slots_.empty() ? 256 : slots_.size();
        while ((live.size() + 1) * 4 > size) size *= 2;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
        for (const Slot& slot : live) place(slot);
        count_ = live.size();
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;  // slots_.size() - 1, kept: every probe takes it
    std::size_t count_ = 0;
};

}  // namespace tavnor::css
