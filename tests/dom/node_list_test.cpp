// NodeList: the document keeps children lists in its arena, recycling blocks; the
// lists must stay in the order a plain vector would have, and copies taken out of
// a document must not depend on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

constexpr Limits roomy{
    .max_nodes = 1000, .max_depth = 10, .max_bytes = 100000, .max_attributes = 4};

NodeId new_text(Document& doc) {
    return doc.create(NodeKind::Text{"t"}).value();
}

std::vector<NodeId> as_vector(const NodeList& list) {
    return {list.begin(), list.end()};
}

// Appends, inserts, detaches, moves and removals over lists that grow through
// several block sizes and reuse each other's blocks, checked against vectors.
TEST(NodeList, KeepsTheOrderOfAVectorThroughEveryEdit) {
    Document doc = std::move(Document::make(roomy).value());
    NodeId a = doc.create(NodeKind::Element{"a", {}}).value();
    NodeId b = doc.create(NodeKind::Element{"b", {}}).value();
    std::vector<NodeId> model_a, model_b;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 37; ++i) {
            NodeId t = new_text(doc);
            ASSERT_TRUE(doc.append(a, t).has_value());
            model_a.push_back(t);
        }
        for (std::size_t at : {std::size_t{0}, model_a.size() / 2, model_a.size() - 1}) {
            NodeId t = new_text(doc);
            ASSERT_TRUE(doc.insert_before(a, t, model_a[at]).has_value());
            model_a.insert(model_a.begin() + static_cast<std::ptrdiff_t>(at), t);
        }
        for (std::size_t at : {std::size_t{5}, std::size_t{1}}) {
            ASSERT_TRUE(doc.detach(model_a[at]).has_value());
            model_a.erase(model_a.begin() + static_cast<std::ptrdiff_t>(at));
        }
        // Remove a few (their blocks are empty lists, but a's grown blocks are not
        // disturbed), then move everything to b and back.
        ASSERT_TRUE(doc.remove_subtree(model_a.back()).has_value());
        model_a.pop_back();
        ASSERT_TRUE(doc.move_children(a, b).has_value());
        model_b.insert(model_b.end(), model_a.begin(), model_a.end());
        model_a.clear();
        EXPECT_EQ(as_vector(doc.get(a).value()->children), model_a);
        EXPECT_EQ(as_vector(doc.get(b).value()->children), model_b);
        if (round == 1) {
            ASSERT_TRUE(doc.move_children(b, a).has_value());
            std::swap(model_a, model_b);
        }
    }
    EXPECT_EQ(as_vector(doc.get(a).value()->children), model_a);
    EXPECT_EQ(as_vector(doc.get(b).value()->children), model_b);
    for (NodeId child : model_b) EXPECT_EQ(doc.parent(child), b);
}

TEST(NodeList, CopiesAndOutsideGrowthOwnTheirMemory) {
    NodeList copy;
    std::vector<NodeId> expected;
    {
        Document doc = std::move(Document::make(roomy).value());
        for (int i = 0; i < 5; ++i) {
            NodeId t = new_text(doc);
            ASSERT_TRUE(doc.append(doc.root(), t).has_value());
            expected.push_back(t);
        }
        copy = doc.get(doc.root()).value()->children;
        // Grown from outside through a mutable node: the list leaves the arena.
        NodeId extra = new_text(doc);
        for (int i = 0; i < 4; ++i) (*doc.get_mut(doc.root()))->children.push_back(extra);
        EXPECT_EQ(doc.get(doc.root()).value()->children.size(), 9u);
        // Grown by the document again past that heap block: its handles move back
        // into the arena, in order.
        std::vector<NodeId> all = expected;
        all.insert(all.end(), 4, extra);
        for (int i = 0; i < 12; ++i) {
            NodeId t = new_text(doc);
            ASSERT_TRUE(doc.append(doc.root(), t).has_value());
            all.push_back(t);
        }
        EXPECT_EQ(as_vector(doc.get(doc.root()).value()->children), all);
    }  // the document and its arena are gone
    EXPECT_EQ(copy, expected);
    copy.push_back(expected.front());
    expected.push_back(expected.front());
    std::span<const NodeId> view = copy;
    EXPECT_TRUE(std::ranges::equal(view, expected));
    const auto converted = static_cast<std::vector<NodeId>>(copy);
    EXPECT_EQ(converted, expected);
}

}  // namespace
}  // namespace tavnor::dom
