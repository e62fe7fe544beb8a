/*
 * Answers where an element stands among its siblings in two ways. A short parent's children are
 * counted on the spot by scan, while a long parent's whole family is numbered on the first request
 * and then looked up by node slot. Indexed places point into elements_, scanned ones carry
 * `unindexed`, and element() reads both kinds. Entries are not renewed once written, so the
 * children must stay unchanged while the index is in use.
 */
#include "css/walk/sibling_index.h"

#include <string_view>
#include <unordered_map>

namespace tavnor::css {

namespace {

const dom::NodeKind::Element* element_of(const dom::Document& document, dom::NodeId id) {
    const dom::Node* node = document.find(id);
    return node != nullptr ? node->kind.element() : nullptr;
}

}  // namespace

bool SiblingIndex::find_indexed(dom::NodeId element, const dom::Node& parent, Place& place) {
    std::uint32_t found = by_node_.find(element.index);
    // A miss here usually means the parent's family is not numbered yet, as add_family enters all
    // its element children at once. A second miss means the element is not among them.
    if (found == FlatIndex::none) {
        add_family(parent);
        found = by_node_.find(element.index);
        if (found == FlatIndex::none) return false;
    }
    const Entry& entry = entries_[found];
    // The slot may have been reused by another node since: only this exact handle
    // has this place.
    if (elements_[entry.first + entry.at] != element) return false;
    place = Place{&parent, entry.first, entry.count, entry.at, entry.type_at, entry.type_count};
    return true;
}

bool SiblingIndex::scan(dom::NodeId element, const dom::Node& node, const dom::Node& parent,
                        Place& place, unsigned needs) const {
    const dom::NodeKind::Element* self = node.kind.element();
    if (self == nullptr) return false;
    place = Place{&parent, unindexed, 0, 0, 0, 0};
    const bool to_the_end = needs != at_only;
    bool found = false;
    for (dom::NodeId child : parent.children) {
        const dom::NodeKind::Element* e = element_of(document_, child);
        if (e == nullptr) continue;
        if (child == element) {
            found = true;
            // Taken before the counts below include this element, so both are zero-based. With
            // at_only the loop ends here, leaving count as the number of elements before it, not
            // the total.
            place.at = place.count;
            place.type_at = place.type_count;
            if (!to_the_end) break;
        }
        ++place.count;
        // Names compare exactly, as the of-type forms compare them.
        if ((needs & of_type) != 0) place.type_count += e->name == self->name;
    }
    return found;
}

bool SiblingIndex::has_no_content(const dom::Node& node) const {
    // Comments and empty texts are allowed.
    for (dom::NodeId child : node.children) {
        const dom::NodeKind* kind = document_.kind(child);
        if (kind == nullptr) continue;
        if (kind->element() != nullptr) return false;
        // Only zero-length text passes: a single space already counts as content.
        if (const auto* t = kind->text(); t != nullptr && !t->data.empty()) return false;
    }
    return true;
}

dom::NodeId SiblingIndex::element(const Place& place, std::uint32_t i) const {
    if (place.first != unindexed) return elements_[place.first + i];
    for (dom::NodeId child : place.parent->children) {
        // The index counts down on element children only, because the && skips the decrement for
        // other nodes.
        if (element_of(document_, child) != nullptr && i-- == 0) return child;
    }
    return dom::NodeId{};  // not reached for i below place.count
}

void SiblingIndex::add_family(const dom::Node& parent) {
    const auto first = static_cast<std::uint32_t>(elements_.size());
    std::vector<std::string_view> names;
    for (dom::NodeId child : parent.children) {
        const dom::NodeKind::Element* e = element_of(document_, child);
        if (e == nullptr) continue;
        elements_.push_back(child);
        names.push_back(e->name);
    }
    const auto count = static_cast<std::uint32_t>(names.size());
    std::unordered_map<std::string_view, std::uint32_t> of_name;
    const std::size_t first_entry = entries_.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t& seen = of_name[names[i]];
        // The name's total is unknown until the last sibling, so type_count waits for the second
        // pass. For p, a, p type_at becomes 0, 0, 1 and type_count then 2, 1, 2.
        entries_.push_back(Entry{first, count, i, seen, 0});
        ++seen;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry& entry = entries_[first_entry + i];
        entry.type_count = of_name[names[i]];
        by_node_.exchange(elements_[first + i].index, static_cast<std::uint32_t>(first_entry + i));
    }
}

}  // namespace tavnor::css
