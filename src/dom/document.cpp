#include "dom/document.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/compiler.h"
#include "base/huge_pages.h"
#include "dom/identity.h"

namespace tavnor::dom {
namespace {

// a + b, or nothing on overflow.
std::optional<std::size_t> checked_add(std::size_t a, std::size_t b) {
    std::size_t sum = 0;
    if (base::add_overflows(a, b, &sum)) return std::nullopt;
    return sum;
}

// The character data of a Text or Comment node, either of which is set and
// extended alike.
struct CharacterData {
    TextData* text = nullptr;
    std::string* comment = nullptr;

    explicit operator bool() const { return text != nullptr || comment != nullptr; }
    std::size_t size() const { return text ? text->size() : comment->size(); }
};

CharacterData character_data(NodeKind& kind) {
    if (auto* text = std::get_if<NodeKind::Text>(&kind.value)) return {&text->data, nullptr};
    if (auto* comment = std::get_if<NodeKind::Comment>(&kind.value))
        return {nullptr, &comment->data};
    return {};
}

// What a string holds before it allocates.
constexpr std::size_t in_place_string = 15;

// Converts to a slot's node, so that a new slot is built with its node in place
// rather than zeroed as a vacant slot first and filled after.
struct DetachedNode {
    operator std::optional<Node>() const {
        return std::optional<Node>(std::in_place, std::nullopt, NodeList{}, NodeKind{});
    }
};

// Moves a builder's string into a new payload's empty string. A move copies an
// in-place string's bytes with a library call sized by their length; one fixed
// copy of the whole in-place buffer (its fifteen bytes and the terminator's) does
// the same without the call, and nearly every name and text of a page is that
// short. The source is left empty, as a move leaves it.
TAVNOR_ALWAYS_INLINE inline void move_into(std::string& to, std::string&& from) {
    constexpr std::size_t in_place = in_place_string;
    if (from.capacity() == in_place) {
        to.resize_and_overwrite(in_place, [&from](char* buffer, std::size_t) {
            std::memcpy(buffer, from.data(), in_place + 1);
            return from.size();
        });
        from.clear();
    } else {
        to = std::move(from);
    }
}

// An element's charge: its name and every attribute's name and value; nothing on
// overflow.
std::optional<std::size_t> element_bytes(std::string_view name, const Attributes& attributes) {
    std::optional<std::size_t> total = name.size();
    for (const Attribute& a : attributes) {
        total = checked_add(*total, a.name.size());
        if (total) total = checked_add(*total, a.value.size());
        if (!total) return std::nullopt;
    }
    return total;
}

}  // namespace

Document::Document(std::uint64_t identity, Limits limits) : identity_(identity), limits_(limits) {
    slots_.push_back(Slot{0, Node{std::nullopt, {}, NodeKind::Document{}}});
}

std::expected<Document, Error> Document::make(Limits limits) {
    if (limits.max_nodes == 0 || limits.max_depth == 0)
        return std::unexpected(Error::InvalidLimits);
    std::optional<std::uint64_t> identity = document_identities().take();
    if (!identity) return std::unexpected(Error::IdentityExhausted);
    return Document(*identity, limits);
}

void Document::reserve(std::size_t nodes) {
    const std::size_t wanted = std::min(nodes, limits_.max_nodes);
    if (wanted <= slots_.capacity()) return;
    slots_.reserve(wanted);
    // OPTIMIZATION: the slots beyond the current ones are untouched memory yet: a
    // large arena is cheaper to fault in as huge pages.
    base::advise_huge_pages(slots_.data() + slots_.size(),
                            (slots_.capacity() - slots_.size()) * sizeof(Slot));
}

std::expected<const Node*, Error> Document::get(NodeId id) const {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    return &node(id);
}

std::expected<Node*, Error> Document::get_mut(NodeId id) {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    parent_depths_.forget();  // the caller may relink the node
    return &node(id);
}

const std::string* Document::attribute(NodeId id, std::string_view name) const {
    const Node* n = find(id);
    if (n == nullptr) return nullptr;
    const NodeKind::Element* element = n->kind.element();
    return element ? element->attributes.find(name) : nullptr;
}

std::expected<std::size_t, Error> Document::kind_bytes(const NodeKind& kind) {
    struct Weigh {
        std::optional<std::size_t> operator()(const NodeKind::Document&) const { return 0; }
        std::optional<std::size_t> operator()(const NodeKind::Element& e) const {
            return element_bytes(e.name, e.attributes);
        }
        std::optional<std::size_t> operator()(const NodeKind::Text& t) const {
            return t.data.size();
        }
        std::optional<std::size_t> operator()(const NodeKind::Comment& c) const {
            return c.data.size();
        }
        std::optional<std::size_t> operator()(const NodeKind::Doctype& d) const {
            return d.name.size();
        }
    };
    std::optional<std::size_t> weight = std::visit(Weigh{}, kind.value);
    if (!weight) return std::unexpected(Error::ByteLimit);
    return *weight;
}

std::expected<std::size_t, Error> Document::budget_after(std::size_t released,
                                                         std::size_t added) const {
    if (released > bytes_) return std::unexpected(Error::ByteLimit);
    std::optional<std::size_t> total = checked_add(bytes_ - released, added);
    if (!total || *total > limits_.max_bytes) return std::unexpected(Error::ByteLimit);
    return *total;
}

// OPTIMIZATION: out of line: a parse frees slots only when an append fails at a limit, so the
// builder's appends almost never come here, and inline the old kind's destruction
// (a switch over the kinds) only weighed on their registers and frame.
TAVNOR_NOINLINE std::size_t Document::reuse_vacant_slot() {
    const std::size_t index = free_.back();
    free_.pop_back();
    slots_[index].node.emplace(std::nullopt, NodeList{}, NodeKind{});
    return index;
}

// OPTIMIZATION: inline: every new node passes here, and its result is read at once.
TAVNOR_ALWAYS_INLINE inline std::expected<NodeId, Error> Document::take_slot(
    std::size_t total_bytes) {
    std::size_t index = 0;
    if (!free_.empty()) {
        index = reuse_vacant_slot();
    } else {
        if (slots_.size() >= limits_.max_nodes) return std::unexpected(Error::NodeLimit);
        index = slots_.size();
        slots_.emplace_back(std::uint64_t{0}, DetachedNode{});
    }
    ++count_;
    bytes_ = total_bytes;
    return NodeId{identity_, index, slots_[index].generation};
}

std::expected<NodeId, Error> Document::create(NodeKind kind) {
    if (kind.is_document()) return std::unexpected(Error::InvalidKind);
    if (count_ >= limits_.max_nodes) return std::unexpected(Error::NodeLimit);
    if (const NodeKind::Element* e = kind.element();
        e != nullptr && e->attributes.size() > limits_.max_attributes) {
        return std::unexpected(Error::AttributeLimit);
    }
    std::expected<std::size_t, Error> weight = kind_bytes(kind);
    if (!weight) return std::unexpected(weight.error());
    std::expected<std::size_t, Error> total = budget_after(0, *weight);
    if (!total) return std::unexpected(total.error());

    std::expected<NodeId, Error> id = take_slot(*total);
    if (!id) return id;
    node(*id).kind = std::move(kind);
    return id;
}

std::expected<NodeId, Error> Document::create_element(std::string&& name, Attributes&& attributes) {
    std::expected<std::size_t, Error> total = total_with_element(name, attributes);
    if (!total) return std::unexpected(total.error());
    std::expected<NodeId, Error> id = take_slot(*total);
    if (!id) return id;
    node(*id).kind.value.emplace<NodeKind::Element>(std::move(name), std::move(attributes));
    return id;
}

// OPTIMIZATION: inline, like total_with_text: the fused appends call them for every node.
TAVNOR_ALWAYS_INLINE inline std::expected<std::size_t, Error> Document::total_with_element(
    const std::string& name, const Attributes& attributes) const {
    // create's checks in create's order, on the strings before they move.
    if (count_ >= limits_.max_nodes) return std::unexpected(Error::NodeLimit);
    if (attributes.size() > limits_.max_attributes) return std::unexpected(Error::AttributeLimit);
    const std::optional<std::size_t> weight = element_bytes(name, attributes);
    if (!weight) return std::unexpected(Error::ByteLimit);
    return budget_after(0, *weight);
}

TAVNOR_ALWAYS_INLINE inline std::expected<std::size_t, Error> Document::total_with_text(
    std::string_view data) const {
    if (count_ >= limits_.max_nodes) return std::unexpected(Error::NodeLimit);
    return budget_after(0, data.size());
}

std::expected<NodeId, Error> Document::create_text(std::string&& data) {
    std::expected<std::size_t, Error> total = total_with_text(data);
    if (!total) return std::unexpected(total.error());
    std::expected<NodeId, Error> id = take_slot(*total);
    if (!id) return id;
    node(*id).kind.value.emplace<NodeKind::Text>(std::move(data));
    return id;
}

// OPTIMIZATION: inline: every node of a page passes here.
template <typename Payload, typename... Args>
TAVNOR_ALWAYS_INLINE inline std::expected<NodeId, Error> Document::place_new(
    NodeId parent, std::size_t depth, std::size_t total_bytes, Args&&... args) {
    std::expected<NodeId, Error> id = take_slot(total_bytes);
    if (!id) return id;
    // The strings move once, straight into the slot (see move_into).
    Node& added = node(*id);
    // take_slot leaves a document-kind placeholder, which has nothing to destroy:
    // said here, the emplace below skips its destruction by kind.
    if (added.kind.value.index() != 0) std::unreachable();
    Payload& payload = added.kind.value.template emplace<Payload>();
    if constexpr (std::is_same_v<Payload, NodeKind::Text>) {
        store_text(payload.data, std::forward<Args>(args)...);
    } else {
        store_element(payload, std::forward<Args>(args)...);
    }
    // A taken slot's node is detached: said here, the link is stored without a
    // test of the optional's flag.
    if (added.parent.has_value()) std::unreachable();
    added.parent = parent;
    node(parent).children.push_back(*id, children_);
    // What append_created remembers for a new leaf: an element is where the next
    // nodes mostly go.
    if constexpr (std::is_same_v<Payload, NodeKind::Element>)
        parent_depths_.remember(id->index, id->generation, depth + 1);
    return id;
}

TAVNOR_ALWAYS_INLINE inline void Document::store_element(NodeKind::Element& element,
                                                         std::string&& name,
                                                         Attributes&& attributes) {
    move_into(element.name, std::move(name));
    if (!attributes.empty()) {
        element.attributes.adopt_into(
            attributes, pool_.take_for<Attribute>(attributes.size()),
            [](std::string& to, std::string&& from) { move_into(to, std::move(from)); });
    }
}

TAVNOR_ALWAYS_INLINE inline void Document::store_text(TextData& text, std::string&& data) {
    if (data.capacity() == in_place_string) {
        move_into(text.owned(), std::move(data));
    } else {
        text.set_pooled(pool_.copy(data), data.size());
        data.clear();  // as a move would leave it
    }
}

TAVNOR_ALWAYS_INLINE inline void Document::store_text(TextData& text, std::string_view data) {
    if (data.size() <= in_place_string) {
        text.owned().assign(data);
    } else {
        text.set_pooled(pool_.copy(data), data.size());
    }
}

std::expected<NodeId, Error> Document::append_created_or_remove(
    NodeId parent, std::expected<NodeId, Error> created) {
    if (!created) return created;
    if (auto appended = append_created(parent, *created); !appended) {
        (void)remove_subtree(*created);
        return std::unexpected(appended.error());
    }
    return created;
}

std::expected<NodeId, Error> Document::append_new_element(NodeId parent, std::string&& name,
                                                          Attributes&& attributes) {
    const std::optional<std::size_t> depth = remembered_child_depth(parent);
    if (!depth) {
        return append_created_or_remove(parent,
                                        create_element(std::move(name), std::move(attributes)));
    }
    std::expected<std::size_t, Error> total = total_with_element(name, attributes);
    if (!total) return std::unexpected(total.error());
    return place_new<NodeKind::Element>(parent, *depth, *total, std::move(name),
                                        std::move(attributes));
}

// OPTIMIZATION: inline: append_character_data, which passes here for nearly every text of a
// page, then builds no result it would only drop.
TAVNOR_ALWAYS_INLINE inline std::expected<NodeId, Error> Document::append_new_text(
    NodeId parent, std::optional<std::size_t> depth, std::string&& data) {
    if (!depth) return append_created_or_remove(parent, create_text(std::move(data)));
    std::expected<std::size_t, Error> total = total_with_text(data);
    if (!total) return std::unexpected(total.error());
    return place_new<NodeKind::Text>(parent, *depth, *total, std::move(data));
}

TAVNOR_ALWAYS_INLINE inline std::expected<NodeId, Error> Document::append_new_text(
    NodeId parent, std::optional<std::size_t> depth, std::string_view data) {
    if (!depth) return append_created_or_remove(parent, create_text(std::string(data)));
    std::expected<std::size_t, Error> total = total_with_text(data);
    if (!total) return std::unexpected(total.error());
    return place_new<NodeKind::Text>(parent, *depth, *total, data);
}

std::expected<NodeId, Error> Document::append_new_text(NodeId parent, std::string&& data) {
    return append_new_text(parent, remembered_child_depth(parent), std::move(data));
}

template <typename Data>
TAVNOR_ALWAYS_INLINE inline std::expected<void, Error> Document::append_character_data_from(
    NodeId parent, Data&& data) {
    if (!valid(parent)) return std::unexpected(Error::InvalidId);
    if (const NodeList& children = node(parent).children; !children.empty()) {
        const NodeId last = children.back();
        if (valid(last) && node(last).kind.text() != nullptr) return append_text(last, data);
    }
    // remembered_child_depth without checking the parent again.
    std::optional<std::size_t> depth = parent_depths_.find(parent.index, parent.generation);
    if (depth && *depth >= limits_.max_depth) depth.reset();
    if (auto created = append_new_text(parent, depth, std::forward<Data>(data)); !created) {
        return std::unexpected(created.error());
    }
    return {};
}

std::expected<void, Error> Document::append_character_data(NodeId parent, std::string&& data) {
    return append_character_data_from(parent, std::move(data));
}

std::expected<void, Error> Document::append_character_data(NodeId parent, std::string_view data) {
    return append_character_data_from(parent, data);
}

std::expected<void, Error> Document::append(NodeId parent, NodeId child) {
    if (!valid(child)) return std::unexpected(Error::InvalidId);
    if (child.index == 0) return std::unexpected(Error::RootMutation);
    if (!valid(parent)) return std::unexpected(Error::InvalidId);
    if (!node(parent).kind.can_have_children()) return std::unexpected(Error::InvalidParent);

    std::expected<std::size_t, Error> walked = child_depth(parent, child);
    if (!walked) return std::unexpected(walked.error());
    const std::size_t depth = *walked;

    // Every node of the moved subtree must stay below max_depth.
    if (depth >= limits_.max_depth) return std::unexpected(Error::DepthLimit);
    const Node& moved = node(child);
    if (auto checked = check_subtrees(moved.children, depth + 1); !checked) return checked;

    std::optional<NodeId> old_parent = moved.parent;
    if (old_parent && !valid(*old_parent)) return std::unexpected(Error::InvalidId);

    // All checks passed: from here on nothing can fail but allocation.
    const bool detached_leaf = !old_parent && moved.children.empty();
    if (!detached_leaf) parent_depths_.forget();
    if (old_parent) node(*old_parent).children.erase(child);
    node(parent).children.push_back(child, children_);
    node(child).parent = parent;
    parent_depths_.remember(parent.index, parent.generation, depth);
    if (detached_leaf) remember_new_parent(child, depth);
    return {};
}

void Document::remember_new_parent(NodeId leaf, std::size_t depth) {
    // A new element is where the next nodes mostly go; its ancestors are the ones
    // just walked, so its children's depth is known without walking again.
    if (node(leaf).kind.can_have_children())
        parent_depths_.remember(leaf.index, leaf.generation, depth + 1);
}

std::expected<void, Error> Document::check_subtrees(const NodeList& roots,
                                                    std::size_t depth) const {
    std::vector<std::pair<NodeId, std::size_t>> stack;
    for (NodeId c : roots) stack.emplace_back(c, depth);
    while (!stack.empty()) {
        auto [id, d] = stack.back();
        stack.pop_back();
        if (d >= limits_.max_depth) return std::unexpected(Error::DepthLimit);
        if (!valid(id)) return std::unexpected(Error::InvalidId);
        for (NodeId c : node(id).children) stack.emplace_back(c, d + 1);
    }
    return {};
}

std::expected<std::size_t, Error> Document::child_depth(NodeId parent, NodeId child) const {
    // Walk up from the parent: the number of nodes met is the depth the child
    // will have, and meeting the child itself means a cycle. Every handle on the
    // way is checked before it is followed; among valid handles of this document
    // the slot index alone tells nodes apart.
    std::size_t depth = 0;
    for (NodeId at = parent;;) {
        if (at.index == child.index) return std::unexpected(Error::Cycle);
        // The arena cannot hold more ancestors than live nodes; a longer walk would
        // only come from damaged links.
        if (++depth > count_) return std::unexpected(Error::InvalidId);
        const std::optional<NodeId>& up = node(at).parent;
        if (!up) break;
        if (!valid(*up)) return std::unexpected(Error::InvalidId);
        at = *up;
    }
    return depth;
}

std::expected<void, Error> Document::append_created(NodeId parent, NodeId child) {
    // Anything but a detached leaf under a remembered parent, at a depth within the
    // limit, takes the full path. For that leaf append's checks before the walk all
    // pass (a remembered parent can have children), and the walk would meet the
    // ancestors it met when the parent was remembered: none has moved since.
    if (!valid(parent) || !valid(child) || child.index == 0 || child.index == parent.index) {
        return append(parent, child);
    }
    const std::optional<std::size_t> depth = parent_depths_.find(parent.index, parent.generation);
    if (!depth || *depth >= limits_.max_depth) return append(parent, child);
    Node& leaf = node(child);
    if (leaf.parent || !leaf.children.empty()) return append(parent, child);
    node(parent).children.push_back(child, children_);
    leaf.parent = parent;
    remember_new_parent(child, *depth);
    return {};
}

std::expected<void, Error> Document::move_children(NodeId from, NodeId to) {
    if (!valid(from) || !valid(to)) return std::unexpected(Error::InvalidId);
    if (!node(to).kind.can_have_children()) return std::unexpected(Error::InvalidParent);
    std::size_t depth = 0;  // the depth each moved child will have
    for (std::optional<NodeId> at = to; at;) {
        if (!valid(*at)) return std::unexpected(Error::InvalidId);
        if (*at == from) return std::unexpected(Error::Cycle);
        ++depth;
        if (depth > count_) return std::unexpected(Error::InvalidId);
        at = node(*at).parent;
    }
    if (auto checked = check_subtrees(node(from).children, depth); !checked) return checked;
    parent_depths_.forget();  // the moved subtrees get new ancestors
    NodeList moved = std::move(node(from).children);
    for (NodeId c : moved) node(c).parent = to;
    node(to).children.append(moved, children_);
    moved.release(children_);
    return {};
}

std::expected<void, Error> Document::insert_before(NodeId parent, NodeId child, NodeId reference) {
    if (!valid(reference)) return std::unexpected(Error::InvalidId);
    if (node(reference).parent != parent) return std::unexpected(Error::InvalidParent);
    if (!valid(child)) return std::unexpected(Error::InvalidId);
    if (child == reference) return {};
    if (auto appended = append(parent, child); !appended) return appended;
    NodeList& children = node(parent).children;
    children.pop_back();
    // Searched from the end: builders insert before a recent child (a table that
    // foster-parented content goes in front of).
    auto at = std::find(children.rbegin(), children.rend(), reference);
    children.insert(static_cast<std::size_t>(at.base() - 1 - children.begin()), child, children_);
    return {};
}

std::expected<void, Error> Document::detach(NodeId id) {
    if (id == root()) return std::unexpected(Error::RootMutation);
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    std::optional<NodeId> parent = node(id).parent;
    if (!parent) return {};
    if (!valid(*parent)) return std::unexpected(Error::InvalidId);
    parent_depths_.forget();  // the detached subtree loses its ancestors
    node(*parent).children.erase(id);
    node(id).parent.reset();
    return {};
}

std::expected<void, Error> Document::remove_subtree(NodeId id) {
    if (id == root()) return std::unexpected(Error::RootMutation);
    std::expected<std::vector<NodeId>, Error> doomed = preorder(id);
    if (!doomed) return std::unexpected(doomed.error());
    if (auto detached = detach(id); !detached) return detached;
    parent_depths_.forget();
    for (NodeId gone : *doomed) {
        Slot& slot = slots_[gone.index];
        // A live node's weight was charged when it was stored and cannot overflow.
        bytes_ -= kind_bytes(slot.node->kind).value_or(0);
        slot.node->children.release(children_);
        slot.node.reset();
        --count_;
        if (slot.generation != retired_generation) {
            ++slot.generation;
            free_.push_back(gone.index);
        }  // else the slot is retired: no later handle could be told apart from old ones
    }
    return {};
}

std::expected<std::vector<NodeId>, Error> Document::preorder(NodeId id) const {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    std::vector<NodeId> order;
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        NodeId at = stack.back();
        stack.pop_back();
        order.push_back(at);
        const NodeList& children = node(at).children;
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return order;
}

std::expected<std::optional<std::string>, Error> Document::set_attribute(NodeId id,
                                                                         std::string name,
                                                                         std::string value) {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    NodeKind::Element* element = node(id).kind.element();
    if (element == nullptr) return std::unexpected(Error::InvalidKind);
    std::size_t released = 0;
    if (const std::string* old = element->attributes.find(name)) {
        released = name.size() + old->size();
    } else if (element->attributes.size() >= limits_.max_attributes) {
        return std::unexpected(Error::AttributeLimit);
    }
    std::optional<std::size_t> added = checked_add(name.size(), value.size());
    if (!added) return std::unexpected(Error::ByteLimit);
    std::expected<std::size_t, Error> total = budget_after(released, *added);
    if (!total) return std::unexpected(total.error());
    std::optional<std::string> previous =
        element->attributes.set(std::move(name), std::move(value));
    bytes_ = *total;
    return previous;
}

std::expected<std::optional<std::string>, Error> Document::remove_attribute(NodeId id,
                                                                            std::string_view name) {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    NodeKind::Element* element = node(id).kind.element();
    if (element == nullptr) return std::unexpected(Error::InvalidKind);
    std::optional<std::string> removed = element->attributes.erase(name);
    if (removed) bytes_ -= name.size() + removed->size();
    return removed;
}

std::expected<void, Error> Document::set_text(NodeId id, std::string data) {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    const CharacterData current = character_data(node(id).kind);
    if (!current) return std::unexpected(Error::InvalidKind);
    std::expected<std::size_t, Error> total = budget_after(current.size(), data.size());
    if (!total) return std::unexpected(total.error());
    if (current.text) {
        current.text->assign(std::move(data));
    } else {
        *current.comment = std::move(data);
    }
    bytes_ = *total;
    return {};
}

std::expected<void, Error> Document::append_text(NodeId id, std::string_view data) {
    if (!valid(id)) return std::unexpected(Error::InvalidId);
    const CharacterData current = character_data(node(id).kind);
    if (!current) return std::unexpected(Error::InvalidKind);
    std::expected<std::size_t, Error> total = budget_after(0, data.size());
    if (!total) return std::unexpected(total.error());
    if (current.text) {
        current.text->append(data);
    } else {
        current.comment->append(data);
    }
    bytes_ = *total;
    return {};
}

}  // namespace tavnor::dom
