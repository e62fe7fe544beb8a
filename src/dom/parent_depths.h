// ParentDepths: the depths a Document recently found by walking up from a parent.
// OPTIMIZATION: kept so that a tree builder adding node after node under the same few
// open elements need not walk up again each time. An entry stays true while no node's
// ancestors change; the document forgets every entry whenever that may have happened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavnor::dom {

class ParentDepths {
  public:
    // The depth a child of the slot gets, if remembered for this generation since
    // the last forget().
    std::optional<std::size_t> find(std::size_t index, std::uint64_t generation) const {
        const Entry& entry = entries_[index % entries_.size()];
        if (entry.index != index || entry.generation != generation || entry.era != era_)
            return std::nullopt;
        return entry.child_depth;
    }
    void remember(std::size_t index, std::uint64_t generation, std::size_t child_depth) {
        entries_[index % entries_.size()] = Entry{index, generation, child_depth, era_};
    }
    // Forgetting only moves to a new era: entries of older eras no longer match,
    // so the table can be large without making every relinking edit clear it.
    void forget() { ++era_; }

  private:
    struct Entry {
        std::size_t index = SIZE_MAX;  // no slot has this index
        std::uint64_t generation = 0;
        std::size_t child_depth = 0;
        std::uint64_t era = 0;  // before the first era, so that a fresh entry never matches
    };
    // Slot indexes grow in document order, so the open elements a page is being
    // built under mostly fall into different entries. A paragraph with many inline
    // children must not push its own entry out before its next text arrives:
    // with 16 entries, one text in eighteen of an article page missed and took the
    // slow path; with 256, one in three hundred.
    std::array<Entry, 256> entries_{};
    std::uint64_t era_ = 1;  // a 64-bit count of edits does not wrap
};

}  // namespace tavnor::dom
