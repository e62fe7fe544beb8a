// The list of active formatting elements: adding with the three-copies limit,
// reopening after a block closed them (reconstruct), and the adoption agency that
// repairs misnested formatting end tags. These follow the HTML standard: §13.2.4.3
// "The list of active formatting elements" for the first two, and the adoption agency
// algorithm of §13.2.6.4.7 ("The in body insertion mode") for the third.
#include <algorithm>

#include "html/element_sets.h"
#include "html/tree_builder.h"

namespace tavnor::html {

using dom::NodeId;
using dom::NodeKind;

namespace {

// How often the adoption agency's outer loop runs at most, as in the standard.
constexpr int adoption_passes = 8;
// Past this many inner-loop steps, formatting elements on the way are dropped.
constexpr int adoption_inner_keep = 3;

}  // namespace

std::optional<std::size_t> Builder::active_index(NodeId node) const {
    for (std::size_t i = active.size(); i-- > 0;) {
        if (active[i] == node) return i;
    }
    return std::nullopt;
}

void Builder::add_format(NodeId element) {
    // Nothing listed since the last marker, as for most formatting elements of a
    // page (the one before was closed already): no copies to count.
    if (active.empty() || !active.back()) {
        active.emplace_back(element);
        return;
    }
    const NodeKind::Element* added = document.kind(element)->element();
    std::size_t same = 0;
    std::optional<std::size_t> earliest;
    for (std::size_t i = active.size(); i-- > 0;) {
        if (!active[i]) break;
        const NodeKind* kind = document.kind(*active[i]);
        if (kind != nullptr && *kind->element() == *added) {
            ++same;
            earliest = i;
        }
    }
    if (same >= 3) active.erase(active.begin() + static_cast<std::ptrdiff_t>(*earliest));
    active.emplace_back(element);
}

void Builder::clear_to_marker() {
    while (!active.empty()) {
        bool marker = !active.back();
        active.pop_back();
        if (marker) return;
    }
}

Step Builder::reopen_formatting() {
    if (active.empty()) return {};
    // Walk back to the last marker or the last entry that is still open; everything
    // after it is reopened in order.
    std::size_t first = active.size();
    while (first > 0 && active[first - 1] && !open.contains(*active[first - 1])) --first;
    for (std::size_t i = first; i < active.size(); ++i) {
        const NodeKind::Element* old = document.kind(*active[i])->element();
        auto reopened = element(std::string(old->name), element_id(old->name),
                                dom::Attributes(old->attributes), true);
        if (!reopened) return std::unexpected(reopened.error());
        active[i] = *reopened;
    }
    return {};
}

Step Builder::adoption_steps(ElementId subject) {
    const std::string_view subject_name = element_name(subject);
    for (int pass = 0; pass < adoption_passes; ++pass) {
        // The formatting element: the last entry of that name after the last marker.
        std::optional<std::size_t> listed;
        for (std::size_t i = active.size(); i-- > 0;) {
            if (!active[i]) break;
            if (name_of(*active[i]) == subject_name) {
                listed = i;
                break;
            }
        }
        if (!listed) {
            generic_end(subject, subject_name);
            return {};
        }
        const NodeId formatting = *active[*listed];

        // It must be open (else its entry goes) and in scope (else the tag is ignored).
        std::optional<std::size_t> on_stack = open.find(formatting);
        if (!on_stack) {
            report("formatting-element-not-open");
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(*listed));
            return {};
        }
        if (!node_in_scope(formatting)) {
            report("formatting-element-not-in-scope");
            return {};
        }
        if (formatting != open.back().id) report("misnested-formatting");

        // The furthest block: the first special element above it. Without one, the
        // formatting element and everything above it are simply popped.
        const std::size_t formatting_at = *on_stack;
        std::optional<std::size_t> block_at;
        for (std::size_t i = formatting_at + 1; i < open.size(); ++i) {
            if (open[i].is(kSpecial)) {
                block_at = i;
                break;
            }
        }
        if (!block_at) {
            open.truncate(formatting_at);
            active.erase(active.begin() + static_cast<std::ptrdiff_t>(*listed));
            return {};
        }
        const NodeId furthest_block = open[*block_at].id;

        // The common ancestor (the element below it on the stack), and a bookmark at
        // its entry in the list, where its clone will go.
        const OpenElement& below = open[formatting_at > 0 ? formatting_at - 1 : 0];
        const NodeId common_ancestor = below.id;
        const bool common_is_foster_target = below.is(kFosterTarget);
        std::size_t bookmark = *listed;

        // Walk down from the furthest block, cloning the formatting elements met
        // and re-parenting the chain under each clone.
        NodeId last_node = furthest_block;
        std::size_t node_at = *block_at;
        for (int counter = 1;; ++counter) {
            --node_at;
            NodeId node = open[node_at].id;
            if (node == formatting) break;
            std::optional<std::size_t> node_listed = active_index(node);
            if (counter > adoption_inner_keep && node_listed) {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(*node_listed));
                if (*node_listed < bookmark) --bookmark;
                node_listed.reset();
            }
            if (!node_listed) {
                open.erase(node_at);
                continue;
            }
            const NodeKind::Element* old = document.kind(node)->element();
            auto clone = document.create(NodeKind::Element{old->name, old->attributes});
            if (!clone) return std::unexpected(clone.error());
            active[*node_listed] = *clone;
            open.replace(node_at, *clone);
            if (last_node == furthest_block) bookmark = *node_listed + 1;
            if (auto moved = document.append(*clone, last_node); !moved) {
                (void)document.remove_subtree(*clone);
                return moved;
            }
            last_node = *clone;
        }

        // The chain goes where the common ancestor would take a new node.
        const bool saved = foster;
        foster = common_is_foster_target;
        Place place = location(common_ancestor);
        foster = saved;
        if (auto placed = put(place, last_node); !placed) return placed;

        // A clone of the formatting element takes over the furthest block's children.
        const NodeKind::Element* old = document.kind(formatting)->element();
        auto clone = document.create(NodeKind::Element{old->name, old->attributes});
        if (!clone) return std::unexpected(clone.error());
        if (auto moved = document.move_children(furthest_block, *clone); !moved) return moved;
        if (auto appended = document.append(furthest_block, *clone); !appended) return appended;

        // The clone replaces the formatting element in the list and on the stack.
        std::size_t entry = *active_index(formatting);
        active.erase(active.begin() + static_cast<std::ptrdiff_t>(entry));
        if (entry < bookmark) --bookmark;
        active.insert(
            active.begin() + static_cast<std::ptrdiff_t>(std::min(bookmark, active.size())),
            *clone);
        open.remove(formatting);
        open.insert(*open.find(furthest_block) + 1, *clone, name_of(*clone));
    }
    return {};
}

}  // namespace tavnor::html
