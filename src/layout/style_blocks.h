// StyleBlocks: the distinct blocks of computed values among the styles of one pass.
// The cascade shares one block of values among the elements that compute alike (a
// page of thousands of elements may have a dozen). OPTIMIZATION: every node's reads can go to
// one representative style per block, which stays in the cache, and what depends
// only on the values can be worked out once per block. Used by the layout Engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "css/cascade/cascade.h"

namespace tavnor::layout {

class StyleBlocks {
  public:
    static constexpr std::uint32_t none = 0xFFFF'FFFF;

    // Forgets every block, keeping the capacity for the next pass.
    void clear() {
        representatives_.clear();
        buckets_.assign(buckets_.empty() ? 64 : buckets_.size(), Bucket{});
        last_identity_ = nullptr;
        last_index_ = none;
    }

    // The block of `style`'s values, added with `style` as its representative when it
    // is new. Styles with the same block read alike: ComputedStyle::get looks only at
    // the values, and a block never changes once built.
    std::uint32_t add(const css::ComputedStyle& style) {
        const void* identity = style.values.identity();
        // Siblings usually share a block and often come together.
        if (last_index_ != none && identity == last_identity_) return last_index_;
        const std::size_t mask = buckets_.size() - 1;
        std::size_t at = hash(identity) & mask;
        while (buckets_[at].index != none) {
            if (buckets_[at].identity == identity) return remember(identity, buckets_[at].index);
            at = (at + 1) & mask;
        }
        const auto index = static_cast<std::uint32_t>(representatives_.size());
        representatives_.push_back(&style);
        buckets_[at] = Bucket{identity, index};
        if (representatives_.size() * 2 > buckets_.size()) grow();
        return remember(identity, index);
    }

    const css::ComputedStyle* representative(std::uint32_t block) const {
        return representatives_[block];
    }
    std::size_t size() const { return representatives_.size(); }

  private:
    struct Bucket {
        const void* identity = nullptr;
        std::uint32_t index = none;
    };

    static std::size_t hash(const void* identity) {
        // Blocks are heap allocations: the low bits are alignment, the rest spread.
        const auto bits = reinterpret_cast<std::uintptr_t>(identity);
        return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ull >> 32);
    }
    std::uint32_t remember(const void* identity, std::uint32_t index) {
        last_identity_ = identity;
        last_index_ = index;
        return index;
    }
    void grow() {
        std::vector<Bucket> old(buckets_.size() * 2);
        old.swap(buckets_);
        const std::size_t mask = buckets_.size() - 1;
        for (const Bucket& b : old) {
            if (b.index == none) continue;
            std::size_t at = hash(b.identity) & mask;
            while (buckets_[at].index != none) at = (at + 1) & mask;
            buckets_[at] = b;
        }
    }

    std::vector<const css::ComputedStyle*> representatives_;
    std::vector<Bucket> buckets_;  // open addressing, a power of two, at most half full
    const void* last_identity_ = nullptr;
    std::uint32_t last_index_ = none;
};

}  // namespace tavnor::layout
