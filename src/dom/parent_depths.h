// ParentDepths: the depths a Document recently found by walking up from a parent,
// so that a tree builder adding node after node under the same few open elements
// need not walk up again each time. An entry stays true while no node's ancestors
// change; the document forgets every entry whenever that may have happened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavnor::dom {

class ParentDepths {
  public:
    // The depth a child of the slot gets, if remembered for this generation.
    std::optional<std::size_t> find(std::size_t index, std::uint64_t generation) const {
        const Entry& entry = entries_[index % entries_.size()];
        if (entry.index != index || entry.generation != generation) return std::nullopt;
        return entry.child_depth;
    }
    void remember(std::size_t index, std::uint64_t generation, std::size_t child_depth) {
        entries_[index % entries_.size()] = Entry{index, generation, child_depth};
    }
    void forget() { entries_.fill(Entry{}); }

  private:
    struct Entry {
        std::size_t index = SIZE_MAX;  // no slot has this index
        std::uint64_t generation = 0;
        std::size_t child_depth = 0;
    };
    // Slot indexes grow in document order, so the open elements a page is being
    // built under mostly fall into different entries.
    std::array<Entry, 16> entries_{};
};

}  // namespace tavnor::dom
