// Document: the node arena of one page. The HTML tree builder fills it, scripts and
// clicks change it, styles and layout read it. Every mutation validates first and
// fails with dom::Error, leaving the tree exactly as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/byte_pool.h"
#include "dom/child_arena.h"
#include "dom/error.h"
#include "dom/limits.h"
#include "dom/node.h"
#include "dom/node_id.h"
#include "dom/parent_depths.h"

namespace tavnor::dom {

// One arena entry. The generation only grows: it is bumped each time the node is
// removed, so that handles to the removed node never become valid again. Aligned
// to cache lines: a slot's 120 bytes then take two lines, not three, and finding
// a slot by index stays a shift.
struct alignas(64) Slot {
    // First, so that a handle check and the node's parent link share a cache line:
    // walks up the tree read both for every ancestor.
    std::uint64_t generation = 0;
    std::optional<Node> node;  // absent while the slot is vacant
};

class Document {
  public:
    // A slot whose generation reaches this value is never reused.
    static constexpr std::uint64_t retired_generation = UINT64_MAX;

    // A document holding only the document node. InvalidLimits when max_nodes or
    // max_depth is 0, then IdentityExhausted.
    static std::expected<Document, Error> make(Limits limits);

    Document(Document&&) noexcept = default;
    // Drops the old nodes before the pool and arena they live in, which assigning
    // member by member would replace first (pooled attribute pairs are destroyed
    // where they lie).
    Document& operator=(Document&& other) noexcept {
        if (this != &other) {
            std::destroy_at(this);
            std::construct_at(this, std::move(other));
        }
        return *this;
    }
    // Not copyable: a copy would issue handles under the same identity.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The document node's handle: slot 0, which is never emptied.
    NodeId root() const { return NodeId{identity_, 0, slots_[0].generation}; }

    std::uint64_t identity() const { return identity_; }
    std::size_t count() const { return count_; }  // live nodes, document node included
    std::size_t bytes() const { return bytes_; }  // text bytes charged
    const Limits& limits() const { return limits_; }
    const std::vector<Slot>& slots() const { return slots_; }
    const std::vector<std::size_t>& free_slots() const { return free_; }

    // Whether the handle names a live node of this document.
    bool valid(NodeId id) const {
        if (id.document != identity_ || id.index >= slots_.size()) return false;
        const Slot& slot = slots_[id.index];
        // A vacant slot always carries a generation no live handle has, except a
        // retired one (at the largest value), so only then is occupancy read.
        return slot.generation == id.generation &&
               (id.generation != retired_generation || slot.node.has_value());
    }

    std::expected<const Node*, Error> get(NodeId id) const;
    std::expected<Node*, Error> get_mut(NodeId id);
    // The node, or null when the handle is not valid.
    const Node* find(NodeId id) const { return valid(id) ? &*slots_[id.index].node : nullptr; }

    // Makes room for `nodes` slots in advance (never beyond max_nodes), so that a
    // builder that can estimate the tree's size avoids regrowing the arena.
    void reserve(std::size_t nodes);

    // A detached node of the given kind.
    std::expected<NodeId, Error> create(NodeKind kind);
    // create for an element or a text from a builder's own strings, moved once,
    // straight into the slot: the same checks, errors and result.
    std::expected<NodeId, Error> create_element(std::string&& name, Attributes&& attributes);
    std::expected<NodeId, Error> create_text(std::string&& data);
    // Makes child the last child of parent, moving it with its subtree.
    std::expected<void, Error> append(NodeId parent, NodeId child);
    // append for a tree builder, which mostly adds nodes it has just created: the
    // same checks, errors and result, provided that node links were changed only
    // through this Document's methods (never through get_mut). Detached leaves put
    // under a parent recently appended to, or recently appended itself, skip the
    // walk up from the parent.
    std::expected<void, Error> append_created(NodeId parent, NodeId child);
    // create_element (create_text), then append_created under parent, and the new
    // node removed again when that append fails: the step a tree builder takes for
    // nearly every node. The same errors, result and document afterwards. Under a
    // parent recently appended to, the new slot is built in place with its parent
    // link and nothing is looked up twice.
    std::expected<NodeId, Error> append_new_element(NodeId parent, std::string&& name,
                                                    Attributes&& attributes);
    std::expected<NodeId, Error> append_new_text(NodeId parent, std::string&& data);
    // The same fused step for a node of any kind (a comment, a doctype), given what
    // create returned: append_created under parent, and the new node removed again
    // when that fails; create's error is passed on. Called as
    // append_created_or_remove(parent, create(kind)), so that the kind is built once,
    // straight into create's argument.
    std::expected<NodeId, Error> append_created_or_remove(NodeId parent,
                                                          std::expected<NodeId, Error> created);
    // Character data at the end of parent's children: appended to its last child
    // when that is a Text node (as append_text would), else in a new text node (as
    // append_new_text would). InvalidId when parent is not valid.
    std::expected<void, Error> append_character_data(NodeId parent, std::string&& data);
    // The same for bytes the caller still holds (a tree builder's view of its input):
    // a long text goes straight into the document's pool, with no string built for
    // it on the way.
    std::expected<void, Error> append_character_data(NodeId parent, std::string_view data);
    std::expected<void, Error> append_character_data(NodeId parent, const char* data) {
        return append_character_data(parent, std::string_view(data));
    }
    // Puts child under parent immediately before reference.
    std::expected<void, Error> insert_before(NodeId parent, NodeId child, NodeId reference);
    // Moves every child of `from`, in order, to the end of `to`'s children. The same
    // checks as append for each child (InvalidId, InvalidParent, Cycle when `to` is
    // `from` or inside it, DepthLimit), all made before anything moves; linear in
    // the moved subtrees, where appending child by child would be quadratic.
    std::expected<void, Error> move_children(NodeId from, NodeId to);
    // Takes the node out of its parent's children; the subtree stays alive.
    std::expected<void, Error> detach(NodeId id);
    // Frees the node and everything below it; their handles become invalid.
    std::expected<void, Error> remove_subtree(NodeId id);
    // The subtree rooted at id (included) in document order.
    std::expected<std::vector<NodeId>, Error> preorder(NodeId id) const;

    // Stores name = value on an element; returns the value it replaced. Name and
    // value are stored exactly as given (string views convert at the call site).
    std::expected<std::optional<std::string>, Error> set_attribute(NodeId id, std::string name,
                                                                   std::string value);
    std::expected<std::optional<std::string>, Error> remove_attribute(NodeId id,
                                                                      std::string_view name);
    // Replaces, or extends, the string of a Text or Comment node.
    std::expected<void, Error> set_text(NodeId id, std::string data);
    std::expected<void, Error> append_text(NodeId id, std::string_view data);

    // bytes - released + added, or ByteLimit when released exceeds bytes, the sum
    // overflows or the result exceeds max_bytes. Changes nothing.
    std::expected<std::size_t, Error> budget_after(std::size_t released, std::size_t added) const;
    // The bytes a node of this kind is charged: element name plus attribute names
    // and values, the string of text, comment and doctype nodes, 0 for the document.
    static std::expected<std::size_t, Error> kind_bytes(const NodeKind& kind);

    // Convenience reads for walkers; null or empty for invalid handles.
    const NodeKind* kind(NodeId id) const {
        const Node* n = find(id);
        return n ? &n->kind : nullptr;
    }
    std::optional<NodeId> parent(NodeId id) const {
        const Node* n = find(id);
        return n ? n->parent : std::nullopt;
    }
    // The value of one attribute of an element, or null.
    const std::string* attribute(NodeId id, std::string_view name) const;

  private:
    Document(std::uint64_t identity, Limits limits);

    // The depth a child of `parent` gets, counted by walking up from the parent and
    // checking every handle on the way: Cycle when the walk meets `child`,
    // InvalidId on damaged links.
    std::expected<std::size_t, Error> child_depth(NodeId parent, NodeId child) const;

    // Checks the subtrees of `roots`, put at `depth`, before they move: DepthLimit
    // when a node would reach max_depth, InvalidId on a damaged link.
    std::expected<void, Error> check_subtrees(const NodeList& roots, std::size_t depth) const;

    // After a detached leaf was appended with this depth: remembers it as a parent
    // when it can be one.
    void remember_new_parent(NodeId leaf, std::size_t depth);

    // The depth a new leaf under parent gets, when parent is valid, remembered and
    // that depth is within the limit: then appending a new leaf cannot fail.
    std::optional<std::size_t> remembered_child_depth(NodeId parent) const {
        if (!valid(parent)) return std::nullopt;
        std::optional<std::size_t> depth = parent_depths_.find(parent.index, parent.generation);
        if (depth && *depth >= limits_.max_depth) return std::nullopt;
        return depth;
    }

    // The byte total with a new element or text added, after the checks
    // create_element and create_text make in create's order; shared with the fused
    // appends so that both paths fail alike.
    std::expected<std::size_t, Error> total_with_element(const std::string& name,
                                                         const Attributes& attributes) const;
    std::expected<std::size_t, Error> total_with_text(std::string_view data) const;

    // The fused path's end, once create's checks passed and parent is remembered
    // with this child depth: a slot holding the payload made from args, under parent.
    template <typename Payload, typename... Args>
    std::expected<NodeId, Error> place_new(NodeId parent, std::size_t depth,
                                           std::size_t total_bytes, Args&&... args);
    // A new element's name and attributes from the builder's: the name moved, the
    // attribute pairs moved into the pool; both are left empty.
    void store_element(NodeKind::Element& element, std::string&& name, Attributes&& attributes);
    // A new text's bytes from the builder's string: a short one in the in-place
    // buffer, a longer one copied into the pool; the string is left empty.
    void store_text(TextData& text, std::string&& data);
    void store_text(TextData& text, std::string_view data);
    // append_new_text given remembered_child_depth(parent).
    std::expected<NodeId, Error> append_new_text(NodeId parent, std::optional<std::size_t> depth,
                                                 std::string&& data);
    std::expected<NodeId, Error> append_new_text(NodeId parent, std::optional<std::size_t> depth,
                                                 std::string_view data);
    // append_character_data's common part: to the last child when that is a text,
    // else a new text node; `data` is a std::string&& or a std::string_view.
    template <typename Data>
    std::expected<void, Error> append_character_data_from(NodeId parent, Data&& data);

    // The slot a new node goes in, given the weight create has checked: a vacant
    // one, else a new one, holding a detached document-kind placeholder for the
    // caller to replace. NodeLimit when the arena may not grow.
    std::expected<NodeId, Error> take_slot(std::size_t total_bytes);
    // The last freed slot, taken off the free list and holding the placeholder.
    std::size_t reuse_vacant_slot();

    Node& node(NodeId id) { return *slots_[id.index].node; }
    const Node& node(NodeId id) const { return *slots_[id.index].node; }

    // Declared before the slots, so that they are destroyed after the lists and
    // texts that point into them.
    ChildArena children_;
    BytePool pool_;
    std::vector<Slot> slots_;
    std::vector<std::size_t> free_;  // vacant slot indexes, reused last-in first-out
    std::uint64_t identity_;
    std::size_t count_ = 1;
    std::size_t bytes_ = 0;
    Limits limits_;

    // Parents recently appended to, and elements recently appended, with the depth
    // of their children. Appending a detached leaf changes no node's ancestors (the
    // parent's own would make a cycle); any other append, detaching, removing,
    // moving children and handing out a mutable node forget them all.
    ParentDepths parent_depths_;
};

}  // namespace tavnor::dom
