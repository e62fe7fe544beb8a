// append_created remembers the last parent's depth instead of walking up again; it
// must agree with append on every result and leave the same tree, whatever moves,
// detaches and removals come in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

// The links of every slot, without the document identity the two trees differ in.
std::vector<std::uint64_t> links(const Document& doc) {
    std::vector<std::uint64_t> out;
    for (const Slot& slot : doc.slots()) {
        out.push_back(slot.generation);
        out.push_back(slot.node.has_value());
        if (!slot.node) continue;
        out.push_back(slot.node->parent ? slot.node->parent->index + 1 : 0);
        for (NodeId child : slot.node->children) out.push_back(child.index);
        out.push_back(UINT64_MAX);
    }
    out.push_back(doc.count());
    return out;
}

// The same handle in the other document.
NodeId mirror(NodeId id, const Document& other) {
    return NodeId{other.identity(), id.index, id.generation};
}

TEST(AppendCreated, AgreesWithAppendUnderRandomEdits) {
    constexpr Limits limits{
        .max_nodes = 40, .max_depth = 4, .max_bytes = 10000, .max_attributes = 4};
    for (std::uint64_t seed = 1; seed <= 500; ++seed) {
        Document fast = std::move(Document::make(limits).value());
        Document plain = std::move(Document::make(limits).value());
        std::vector<NodeId> ids{fast.root()};  // handles of `fast`, some gone stale
        NodeId last = fast.root();
        std::uint64_t state = seed;
        auto next = [&state](std::size_t bound) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<std::size_t>(state >> 33) % bound;
        };
        for (int step = 0; step < 300; ++step) {
            // Half the time the parent is the last one appended to, as in a page.
            NodeId a = next(2) == 0 ? last : ids[next(ids.size())];
            NodeId b = ids[next(ids.size())];
            switch (next(6)) {
                case 0:
                case 1: {  // a new node under a, as the tree builder adds them
                    NodeKind kind = next(3) == 0 ? NodeKind(NodeKind::Text{"t"})
                                                 : NodeKind(NodeKind::Element{"e", {}});
                    auto created = fast.create(kind);
                    ASSERT_EQ(created.has_value(), plain.create(kind).has_value());
                    if (!created) break;
                    ids.push_back(*created);
                    last = a;
                    EXPECT_EQ(fast.append_created(a, *created),
                              plain.append(mirror(a, plain), mirror(*created, plain)));
                    break;
                }
                case 2:  // any node, fresh or not
                    last = a;
                    EXPECT_EQ(fast.append_created(a, b),
                              plain.append(mirror(a, plain), mirror(b, plain)));
                    break;
                case 3:
                    EXPECT_EQ(fast.append(a, b), plain.append(mirror(a, plain), mirror(b, plain)));
                    break;
                case 4:
                    if (next(2) == 0) {
                        EXPECT_EQ(fast.detach(a), plain.detach(mirror(a, plain)));
                    } else {
                        EXPECT_EQ(fast.remove_subtree(a), plain.remove_subtree(mirror(a, plain)));
                    }
                    break;
                case 5:
                    EXPECT_EQ(fast.move_children(a, b),
                              plain.move_children(mirror(a, plain), mirror(b, plain)));
                    break;
            }
            ASSERT_EQ(links(fast), links(plain)) << "seed " << seed << " step " << step;
        }
    }
}

Document small_document() {
    return std::move(
        Document::make({.max_nodes = 20, .max_depth = 5, .max_bytes = 100, .max_attributes = 4})
            .value());
}

NodeId add(Document& doc, NodeId parent) {
    NodeId id = doc.create(NodeKind::Element{"e", {}}).value();
    EXPECT_TRUE(doc.append_created(parent, id).has_value());
    return id;
}

// A parent whose children have all moved away gets deeper with its ancestors
// unchecked; the next node under it must still meet the depth limit.
TEST(AppendCreated, ForgetsTheParentWhenItsAncestorsMove) {
    Document doc = small_document();
    NodeId x = add(doc, doc.root());
    NodeId y = add(doc, x);  // depth 2
    NodeId w = add(doc, doc.root());
    NodeId a = add(doc, w);
    NodeId p = add(doc, a);  // depth 3
    add(doc, p);             // depth 4, the deepest allowed
    ASSERT_TRUE(doc.move_children(p, doc.root()).has_value());
    ASSERT_TRUE(doc.move_children(w, y).has_value());  // p is now at depth 4
    NodeId leaf = doc.create(NodeKind::Text{"t"}).value();
    auto appended = doc.append_created(p, leaf);
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error(), Error::DepthLimit);
}

// The same when the parent's last child leaves by append and the parent's
// ancestor then moves by append.
TEST(AppendCreated, ForgetsTheParentWhenAnAttachedNodeMoves) {
    Document doc = small_document();
    NodeId x = add(doc, doc.root());
    NodeId y = add(doc, x);  // depth 2
    NodeId a = add(doc, add(doc, doc.root()));
    NodeId p = add(doc, a);  // depth 3
    NodeId last = add(doc, p);
    ASSERT_TRUE(doc.append(doc.root(), last).has_value());
    ASSERT_TRUE(doc.append(y, a).has_value());  // p is now at depth 4
    NodeId leaf = doc.create(NodeKind::Text{"t"}).value();
    auto appended = doc.append_created(p, leaf);
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error(), Error::DepthLimit);
}

}  // namespace
}  // namespace tavnor::dom
