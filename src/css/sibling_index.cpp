/*
 * Answers where an element stands among its siblings by indexing a whole family at the first
 * question about one of its members. find() looks the node slot up in by_node_, calls add_family()
 * on a miss and then reads the entry that it added. Entries are not refreshed when the tree
 * changes, so the document must stay as it is while the index is in use.
 */
#include "css/sibling_index.h"

#include <string_view>
#include <unordered_map>

namespace tavnor::css {

bool SiblingIndex::find(dom::NodeId element, const dom::Node& node, Place& place) {
    std::uint32_t found = by_node_.find(element.index);
    if (found == FlatIndex::none) {
        if (!node.parent) return false;
        const dom::Node* up = document_.find(*node.parent);
        if (up == nullptr) return false;
        add_family(*up);
        // Looked up again because add_family() enters only element children: a node that is not
        // among them is still missing.
        found = by_node_.find(element.index);
        if (found == FlatIndex::none) return false;
    }
    const Entry& entry = entries_[found];
    const std::vector<dom::NodeId>& family = families_[entry.family];
    // The slot may have been reused by another node since: only this exact handle
    // has this place.
    if (family[entry.at] != element) return false;
    place = Place{family, entry.at, entry.type_at, entry.type_count};
    return true;
}

void SiblingIndex::add_family(const dom::Node& parent) {
    const auto family = static_cast<std::uint32_t>(families_.size());
    std::vector<dom::NodeId>& elements = families_.emplace_back();
    std::vector<std::string_view> names;
    for (dom::NodeId child : parent.children) {
        const dom::Node* node = document_.find(child);
        const dom::NodeKind::Element* e = node != nullptr ? node->kind.element() : nullptr;
        if (e == nullptr) continue;
        elements.push_back(child);
        names.push_back(e->name);
    }
    // Names compare exactly, as the of-type forms compare them.
    std::unordered_map<std::string_view, std::uint32_t> of_name;
    const std::size_t first = entries_.size();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        std::uint32_t& count = of_name[names[i]];
        // type_at is the count so far, while type_count waits for the second pass, when the totals
        // are known: p, div, p get type_at 0, 0, 1 and type_count 2, 1, 2.
        entries_.push_back(Entry{family, static_cast<std::uint32_t>(i), count, 0});
        ++count;
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        Entry& entry = entries_[first + i];
        entry.type_count = of_name[names[i]];
        by_node_.exchange(elements[i].index, static_cast<std::uint32_t>(first + i));
    }
}

}  // namespace tavnor::css
