// SiblingIndex: where each element stands among its parent's element children,
// worked out once per parent for a walk over a document that does not change.
// Structural pseudo-classes and sibling combinators read places from it instead of
// scanning the parent's children for every test; what each test is charged stays
// the steps such a scan takes (css/selectors/matching.h). Parents of a few children, which
// most are, are scanned as asked: that costs no more than a lookup.
// OPTIMIZATION: a long list of siblings under `:nth-child` or `~` costs a scan per test
// without it, quadratic in the list.
#pragma once

#include <cstdint>
#include <vector>

#include "css/reuse/flat_index.h"
#include "dom/document.h"

namespace tavnor::css {

class SiblingIndex {
  public:
    explicit SiblingIndex(const dom::Document& document) : document_(document) {}

    // An element's place among its parent's element children: how many there are,
    // its index among them, and its index among those of exactly its name and
    // their count.
    struct Place {
        const dom::Node* parent;
        std::uint32_t first;  // of the parent's elements in elements_, or unindexed
        std::uint32_t count;
        std::uint32_t at;
        std::uint32_t type_at;
        std::uint32_t type_count;
    };
    // What a caller reads of a place besides `at`: the count, and the index and
    // count among the elements of its name. A parent that is scanned is scanned
    // no further than they need.
    enum Needs : std::uint8_t { at_only = 0, count = 1, of_type = 2 };
    // The place of `element`, whose node is `node`; false when it has no parent
    // (detached) or is not among its parent's children.
    bool find(dom::NodeId element, const dom::Node& node, Place& place, unsigned needs) {
        if (!node.parent) return false;
        const dom::Node* parent = document_.find(*node.parent);
        if (parent == nullptr) return false;
        if (parent->children.size() <= scanned_children) {
            return scan(element, node, *parent, place, needs);
        }
        return find_indexed(element, *parent, place);
    }
    // Whether no child of the element is an element or a non-empty text (:empty).
    // Remembered for elements of many children, which a compound of many :empty
    // tests would otherwise read again for each.
    bool empty(dom::NodeId element, const dom::Node& node) {
        if (node.children.size() <= scanned_children) return has_no_content(node);
        const std::uint32_t known = empty_by_node_.find(element.index);
        if (known != FlatIndex::none) return known != 0;
        const bool found = has_no_content(node);
        empty_by_node_.exchange(element.index, found ? 1 : 0);
        return found;
    }
    // The element child of the place's parent at index `i` (below place.count).
    dom::NodeId element(const Place& place, std::uint32_t i) const;

    // Parents with at most this many children are scanned, not indexed.
    static constexpr std::size_t scanned_children = 24;
    static constexpr std::uint32_t unindexed = 0xFFFFFFFF;

  private:
    struct Entry {
        std::uint32_t first;
        std::uint32_t count;
        std::uint32_t at;
        std::uint32_t type_at;
        std::uint32_t type_count;
    };
    bool scan(dom::NodeId element, const dom::Node& node, const dom::Node& parent, Place& place,
              unsigned needs) const;
    bool has_no_content(const dom::Node& node) const;
    bool find_indexed(dom::NodeId element, const dom::Node& parent, Place& place);
    // Indexes every element child of `parent`.
    void add_family(const dom::Node& parent);

    const dom::Document& document_;
    std::vector<dom::NodeId> elements_;  // each indexed parent's element children in turn
    std::vector<Entry> entries_;
    FlatIndex by_node_;        // node slot index -> entries_
    FlatIndex empty_by_node_;  // node slot index -> whether it is :empty
};

}  // namespace tavnor::css
