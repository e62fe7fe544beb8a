// SiblingIndex: where each element stands among its parent's element children,
// worked out once per parent for a walk over a document that does not change.
// Structural pseudo-classes and sibling combinators read places from it instead of
// scanning the parent's children for every test; what each test is charged stays
// the steps such a scan takes (css/matching.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "css/flat_index.h"
#include "dom/document.h"

namespace tavnor::css {

class SiblingIndex {
  public:
    explicit SiblingIndex(const dom::Document& document) : document_(document) {}

    // An element's place: its parent's element children in order, its index among
    // them, and its index among those of exactly its name and their count.
    struct Place {
        std::span<const dom::NodeId> elements;
        std::uint32_t at;
        std::uint32_t type_at;
        std::uint32_t type_count;
    };
    // The place of `element`, whose node is `node`; false when it has no parent
    // (detached) or is not among its parent's children.
    bool find(dom::NodeId element, const dom::Node& node, Place& place);

  private:
    struct Entry {
        std::uint32_t family;  // in families_
        std::uint32_t at;
        std::uint32_t type_at;
        std::uint32_t type_count;
    };
    // Indexes every element child of `parent`.
    void add_family(const dom::Node& parent);

    const dom::Document& document_;
    // One list per indexed parent: each keeps its buffer while others are added,
    // so a walk over one family's places survives indexing another.
    std::vector<std::vector<dom::NodeId>> families_;
    std::vector<Entry> entries_;
    FlatIndex by_node_;  // node slot index -> entries_
};

}  // namespace tavnor::css
