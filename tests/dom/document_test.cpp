// Document: handle validity, the four limits, the byte budget, and that every
// failing operation leaves the tree exactly as it was.
#include "dom/document.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

namespace tavnor::dom {
namespace {

// Far above what the tests that use it need, so an error they see comes from the rule under test
// and not from a limit.
constexpr Limits roomy{.max_nodes = 100, .max_depth = 50, .max_bytes = 1000, .max_attributes = 4};

Document make(Limits limits = roomy) {
    return std::move(Document::make(limits).value());
}

NodeKind element(std::string name) {
    return NodeKind::Element{std::move(name), {}};
}
NodeKind text(std::string data) {
    return NodeKind::Text{std::move(data)};
}

// Creates a node and appends it as the last child of parent. A failed append is reported without
// ending the test, and the handle is returned either way, so calls can be nested to build a chain.
NodeId add(Document& doc, NodeId parent, NodeKind kind) {
    NodeId id = doc.create(std::move(kind)).value();
    EXPECT_TRUE(doc.append(parent, id).has_value());
    return id;
}

// Compact shape of a subtree: div(p("x"),#c) — elements by name, text quoted.
std::string shape(const Document& doc, NodeId id) {
    const Node* n = doc.find(id);
    // A handle that no longer names a node gives a question mark instead of a null access, so
    // shape can also be asked about removed nodes.
    if (n == nullptr) return "?";
    std::string out;
    if (n->kind.is_document())
        out = "#doc";
    else if (auto* e = n->kind.element())
        out = e->name;
    else if (auto* t = n->kind.text())
        out = "\"" + t->data + "\"";
    else if (n->kind.comment())
        out = "#c";
    else
        out = "#doctype";
    if (!n->children.empty()) {
        out += "(";
        for (std::size_t i = 0; i < n->children.size(); ++i) {
            if (i) out += ",";
            // One native stack frame per level: fine for the small trees here, but the deep tree
            // test has to do without shape and state.
            out += shape(doc, n->children[i]);
        }
        out += ")";
    }
    return out;
}

// Everything observable about a document, to show that an error changed nothing.
std::string state(const Document& doc) {
    // The shape starts at the root, so a detached subtree shows only in the numbers. Tests that
    // care about its links read them directly.
    std::ostringstream out;
    out << shape(doc, doc.root()) << " count=" << doc.count() << " bytes=" << doc.bytes()
        << " slots=" << doc.slots().size() << " free=" << doc.free_slots().size();
    return out.str();
}

// The state is taken before call is evaluated, so the call must be written inside the macro and
// not run beforehand. code is a bare enumerator name, which the macro qualifies with Error. A call
// that succeeds ends the whole test, because its result has no error to read.
#define EXPECT_FAILS_UNCHANGED(doc, call, code) \
    do {                                        \
        std::string before = state(doc);        \
        auto result = (call);                   \
        ASSERT_FALSE(result.has_value());       \
        EXPECT_EQ(result.error(), Error::code); \
        EXPECT_EQ(state(doc), before);          \
    } while (0)

TEST(Document, NewDocumentHoldsOnlyTheDocumentNode) {
    Document doc = make();
    // The document node counts towards max_nodes and takes slot 0 with generation 0, but costs no
    // bytes.
    EXPECT_EQ(doc.count(), 1u);
    EXPECT_EQ(doc.bytes(), 0u);
    EXPECT_EQ(doc.root(), (NodeId{doc.identity(), 0, 0}));
    EXPECT_EQ(doc.preorder(doc.root()).value(), std::vector<NodeId>{doc.root()});
    EXPECT_TRUE(doc.get(doc.root()).value()->kind.is_document());
    EXPECT_NE(make().identity(), doc.identity());
}

TEST(Document, LimitsAreValidatedAtCreation) {
    // The values are nodes, depth, bytes and attributes, in that order. The first two must be at
    // least 1, since the root needs one node and one level, while zero bytes or attributes is a
    // usable limit.
    EXPECT_EQ(Document::make({0, 10, 10, 10}).error(), Error::InvalidLimits);
    EXPECT_EQ(Document::make({10, 0, 10, 10}).error(), Error::InvalidLimits);
    EXPECT_TRUE(Document::make({1, 1, 0, 0}).has_value());

    Document doc = make({10, 10, 0, 0});
    // With a budget of zero, one byte is too much, yet an empty text costs nothing and is
    // accepted.
    EXPECT_EQ(doc.create(text("x")).error(), Error::ByteLimit);
    EXPECT_TRUE(doc.create(text("")).has_value());
    // The document node comes from make, and create refuses to add a second one.
    EXPECT_EQ(doc.create(NodeKind::Document{}).error(), Error::InvalidKind);
}

TEST(Document, NodeLimitAndSlotReuseWithNewGeneration) {
    Document doc = make({.max_nodes = 3, .max_depth = 10, .max_bytes = 100, .max_attributes = 1});
    NodeId a = doc.create(element("a")).value();
    NodeId b = doc.create(element("b")).value();
    // The root, a and b are the three nodes allowed.
    EXPECT_FAILS_UNCHANGED(doc, doc.create(element("c")), NodeLimit);

    ASSERT_TRUE(doc.remove_subtree(a).has_value());
    NodeId c = doc.create(element("c")).value();
    // The new node takes the slot of a with the generation raised by one. That difference is what
    // makes the old handle a invalid although its index is in use again.
    EXPECT_EQ(c.index, a.index);
    EXPECT_EQ(c.generation, a.generation + 1);
    EXPECT_EQ(doc.get(a).error(), Error::InvalidId);
    EXPECT_EQ(doc.append(doc.root(), a).error(), Error::InvalidId);
    EXPECT_TRUE(doc.valid(b));
    EXPECT_TRUE(doc.valid(c));
}

TEST(Document, SlotVectorNeverGrowsPastMaxNodes) {
    // Removing frees count but keeps the slot; a retired-free-list-empty arena
    // with max_nodes slots cannot allocate another one.
    Document doc = make({.max_nodes = 2, .max_depth = 10, .max_bytes = 100, .max_attributes = 1});
    NodeId a = doc.create(element("a")).value();
    ASSERT_TRUE(doc.remove_subtree(a).has_value());
    NodeId again = doc.create(element("a")).value();
    EXPECT_EQ(again.index, 1u);
    EXPECT_EQ(doc.slots().size(), 2u);
}

TEST(Document, DepthLimitCountsTheWholeMovedSubtree) {
    Document doc = make({.max_nodes = 10, .max_depth = 2, .max_bytes = 100, .max_attributes = 1});
    NodeId a = add(doc, doc.root(), element("a"));  // depth 1
    NodeId t = doc.create(text("t")).value();
    // The root is at depth 0 and a node's depth must stay below max_depth, so with a limit of 2
    // just depth 1 is open.
    EXPECT_FAILS_UNCHANGED(doc, doc.append(a, t), DepthLimit);  // depth 2

    NodeId holder = doc.create(element("holder")).value();
    ASSERT_TRUE(doc.append(holder, t).has_value());  // detached trees have no depth yet
    // The holder alone would fit at depth 1, but its text would land at depth 2, so the whole move
    // is refused.
    EXPECT_FAILS_UNCHANGED(doc, doc.append(doc.root(), holder), DepthLimit);
    // The holder is detached and so missing from the compared shape. Its parent and children are
    // checked here to show that the failed append left no half-made link.
    EXPECT_EQ(doc.parent(holder), std::nullopt);
    EXPECT_EQ(doc.get(holder).value()->children, std::vector<NodeId>{t});
}

TEST(Document, AppendRefusesCyclesBadParentsAndTheRoot) {
    Document doc = make();
    NodeId a = add(doc, doc.root(), element("a"));
    NodeId b = add(doc, a, element("b"));
    NodeId t = add(doc, b, text("t"));
    NodeId loose = doc.create(element("loose")).value();

    EXPECT_FAILS_UNCHANGED(doc, doc.append(a, a), Cycle);
    // b lies below a, so this would close a loop. The line before it is the shortest such loop, a
    // node under itself.
    EXPECT_FAILS_UNCHANGED(doc, doc.append(b, a), Cycle);
    EXPECT_FAILS_UNCHANGED(doc, doc.append(t, loose), InvalidParent);
    EXPECT_FAILS_UNCHANGED(doc, doc.append(a, doc.root()), RootMutation);
    EXPECT_FAILS_UNCHANGED(doc, doc.detach(doc.root()), RootMutation);
    EXPECT_FAILS_UNCHANGED(doc, doc.remove_subtree(doc.root()), RootMutation);

    // Child validity is checked before the root test, parent validity after it.
    NodeId bogus{doc.identity(), 99, 0};
    EXPECT_FAILS_UNCHANGED(doc, doc.append(bogus, doc.root()), RootMutation);
    EXPECT_FAILS_UNCHANGED(doc, doc.append(a, bogus), InvalidId);
}

TEST(Document, AppendMovesAndReordersChildren) {
    Document doc = make();
    NodeId a = add(doc, doc.root(), element("a"));
    NodeId b = add(doc, doc.root(), element("b"));
    NodeId c = add(doc, a, element("c"));
    EXPECT_EQ(shape(doc, doc.root()), "#doc(a(c),b)");
    // c still has a parent here: append takes it out of a before adding it to b, so it is never
    // listed twice.
    ASSERT_TRUE(doc.append(b, c).has_value());
    EXPECT_EQ(shape(doc, doc.root()), "#doc(a,b(c))");
    ASSERT_TRUE(doc.append(doc.root(), a).has_value());  // to its own parent: moves to the end
    EXPECT_EQ(shape(doc, doc.root()), "#doc(b(c),a)");
}

TEST(Document, InsertBefore) {
    Document doc = make();
    NodeId p = add(doc, doc.root(), element("p"));
    NodeId x = add(doc, p, element("x"));
    NodeId y = add(doc, p, element("y"));
    NodeId other = add(doc, doc.root(), element("other"));
    NodeId z = doc.create(element("z")).value();

    // Inserting a node before itself succeeds and changes nothing, as long as it is a child of the
    // given parent.
    ASSERT_TRUE(doc.insert_before(p, x, x).has_value());
    EXPECT_EQ(shape(doc, p), "p(x,y)");
    ASSERT_TRUE(doc.insert_before(p, z, x).has_value());
    EXPECT_EQ(shape(doc, p), "p(z,x,y)");
    ASSERT_TRUE(doc.insert_before(p, y, z).has_value());  // a move within the same parent
    EXPECT_EQ(shape(doc, p), "p(y,z,x)");
    // The same node twice again, but other is not a child of p. The parent check therefore comes
    // before the shortcut for equal nodes.
    EXPECT_FAILS_UNCHANGED(doc, doc.insert_before(p, other, other), InvalidParent);
    EXPECT_FAILS_UNCHANGED(doc, doc.insert_before(other, y, x), InvalidParent);
    // Putting p under its own child would also be a cycle. The reference node is checked first,
    // and the root is no child of y, so InvalidParent is the answer.
    EXPECT_FAILS_UNCHANGED(doc, doc.insert_before(y, p, doc.root()), InvalidParent);
}

TEST(Document, MoveChildren) {
    Document doc = make({.max_nodes = 20, .max_depth = 4, .max_bytes = 100, .max_attributes = 1});
    NodeId a = add(doc, doc.root(), element("a"));
    NodeId x = add(doc, a, element("x"));
    add(doc, x, text("t"));
    add(doc, a, element("y"));
    NodeId b = add(doc, doc.root(), element("b"));
    NodeId t = add(doc, doc.root(), text("t"));
    // The children arrive in their old order with their subtrees, and a stays in the tree, empty.
    ASSERT_TRUE(doc.move_children(a, b).has_value());
    EXPECT_EQ(shape(doc, doc.root()), "#doc(a,b(x(\"t\"),y),\"t\")");
    EXPECT_EQ(doc.parent(x), b);

    // The inner add runs first and gives c at depth 2, so d sits at depth 3, the deepest level
    // that max_depth 4 allows.
    NodeId deep = add(doc, add(doc, b, element("c")), element("d"));  // depth 3
    EXPECT_FAILS_UNCHANGED(doc, doc.move_children(b, deep), Cycle);
    EXPECT_FAILS_UNCHANGED(doc, doc.move_children(b, b), Cycle);
    EXPECT_FAILS_UNCHANGED(doc, doc.move_children(b, t), InvalidParent);
    NodeId holder = add(doc, a, element("h"));  // depth 2: x's text would reach depth 4
    EXPECT_FAILS_UNCHANGED(doc, doc.move_children(b, holder), DepthLimit);
}

TEST(Document, HandlesFromAnotherDocumentAreInvalid) {
    Document one = make();
    Document two = make();
    NodeId a = add(one, one.root(), element("a"));
    NodeId b = add(two, two.root(), element("b"));
    // Both handles have the same index and generation, so the identity is all that can tell them
    // apart in the checks below.
    ASSERT_EQ(a.index, b.index);
    ASSERT_EQ(a.generation, b.generation);
    EXPECT_EQ(one.get(b).error(), Error::InvalidId);
    EXPECT_FAILS_UNCHANGED(one, one.append(one.root(), b), InvalidId);
    EXPECT_FAILS_UNCHANGED(one, one.detach(b), InvalidId);
    EXPECT_FAILS_UNCHANGED(one, one.set_attribute(b, "k", "v"), InvalidId);
}

TEST(Document, DetachKeepsTheSubtreeAlive) {
    Document doc = make();
    NodeId a = add(doc, doc.root(), element("a"));
    add(doc, a, text("t"));
    ASSERT_TRUE(doc.detach(a).has_value());
    EXPECT_EQ(shape(doc, doc.root()), "#doc");
    EXPECT_EQ(shape(doc, a), "a(\"t\")");
    EXPECT_TRUE(doc.detach(a).has_value());  // already detached: no change
    ASSERT_TRUE(doc.append(doc.root(), a).has_value());
    EXPECT_EQ(shape(doc, doc.root()), "#doc(a(\"t\"))");
}

TEST(Document, RemoveSubtreeReleasesNodesAndBytes) {
    Document doc = make();
    NodeId a = add(doc, doc.root(), element("div"));
    NodeId t = add(doc, a, text("hello"));
    NodeId b = add(doc, a, element("b"));
    ASSERT_TRUE(doc.set_attribute(b, "id", "x").has_value());
    // Names, text and attributes all count: div is 3, hello is 5, b is 1, and id with x is 3, 12
    // bytes in total.
    EXPECT_EQ(doc.bytes(), 3u + 5u + 1u + 3u);
    EXPECT_EQ(doc.count(), 4u);
    ASSERT_TRUE(doc.remove_subtree(a).has_value());
    EXPECT_EQ(doc.bytes(), 0u);
    EXPECT_EQ(doc.count(), 1u);
    EXPECT_EQ(shape(doc, doc.root()), "#doc");
    for (NodeId gone : {a, t, b}) EXPECT_FALSE(doc.valid(gone));
    // Freed slots are reused last-in first-out: preorder was div, text, b.
    EXPECT_EQ(doc.create(text("")).value().index, b.index);
}

TEST(Document, PreorderIsDocumentOrder) {
    Document doc = make();
    NodeId a = add(doc, doc.root(), element("a"));
    NodeId b = add(doc, a, element("b"));
    NodeId c = add(doc, b, element("c"));
    NodeId d = add(doc, a, element("d"));
    NodeId e = add(doc, doc.root(), element("e"));
    EXPECT_EQ(doc.preorder(doc.root()).value(), (std::vector<NodeId>{doc.root(), a, b, c, d, e}));
    EXPECT_EQ(doc.preorder(NodeId{}).error(), Error::InvalidId);
}

TEST(Document, DeepTreesNeedNoNativeStack) {
    constexpr std::size_t depth = 5000;  // each append walks its ancestors: quadratic
    // The chain needs 5001 nodes with the root and reaches depth 5000, so both limits of 5002
    // leave room and no limit can end the test early.
    Document doc = make({.max_nodes = depth + 2,
                         .max_depth = depth + 2,
                         .max_bytes = 1 << 30,
                         .max_attributes = 1});
    NodeId at = doc.root();
    for (std::size_t i = 0; i < depth; ++i) at = add(doc, at, element("d"));
    EXPECT_EQ(doc.preorder(doc.root()).value().size(), depth + 1);
    NodeId top = doc.get(doc.root()).value()->children[0];
    // Removes all 5000 levels in one call, which has to work without a stack frame for each level.
    ASSERT_TRUE(doc.remove_subtree(top).has_value());
    EXPECT_EQ(doc.count(), 1u);
}

TEST(Document, AttributesAreSortedAndBudgeted) {
    Document doc = make({.max_nodes = 10, .max_depth = 10, .max_bytes = 10, .max_attributes = 2});
    NodeId e = doc.create(element("e")).value();  // 1 byte
    // An empty optional inside a successful result means that the name was new. A replaced value
    // would be returned instead.
    EXPECT_EQ(doc.set_attribute(e, "b", "1").value(), std::nullopt);
    EXPECT_EQ(doc.set_attribute(e, "a", "22").value(), std::nullopt);
    std::vector<std::string> names;
    for (const Attribute& a : doc.get(e).value()->kind.element()->attributes)
        names.push_back(a.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(doc.bytes(), 1u + 2u + 3u);

    // At the exact limit: the released old value makes room for the longer one.
    EXPECT_EQ(doc.set_attribute(e, "b", "12345").value(), "1");
    // The element name is 1 byte, a with 22 is 3 and b with 12345 is 6, which is exactly 10. One
    // more character in the value makes 11 and is refused.
    EXPECT_EQ(doc.bytes(), 10u);
    EXPECT_FAILS_UNCHANGED(doc, doc.set_attribute(e, "b", "123456"), ByteLimit);
    // Full element: a third name is refused, replacing one is not.
    EXPECT_FAILS_UNCHANGED(doc, doc.set_attribute(e, "c", ""), AttributeLimit);
    // Dropping the two bytes of 22 brings the total from 10 to 8.
    EXPECT_EQ(doc.set_attribute(e, "a", "").value(), "22");

    // Removing a name that is not there is a success with no old value, not an error.
    EXPECT_EQ(doc.remove_attribute(e, "zz").value(), std::nullopt);
    EXPECT_EQ(doc.remove_attribute(e, "b").value(), "12345");
    EXPECT_EQ(doc.bytes(), 2u);
    // An attribute with an empty value is still present, so the test tells it apart from a missing
    // one before reading it.
    EXPECT_EQ(doc.attribute(e, "a") ? *doc.attribute(e, "a") : "absent", "");

    NodeId t = doc.create(text("")).value();
    EXPECT_FAILS_UNCHANGED(doc, doc.set_attribute(t, "a", "b"), InvalidKind);
    EXPECT_FAILS_UNCHANGED(doc, doc.remove_attribute(t, "a"), InvalidKind);
}

TEST(Document, CreateChecksAttributeCountThenBytes) {
    Document doc = make({.max_nodes = 10, .max_depth = 10, .max_bytes = 4, .max_attributes = 1});
    NodeKind::Element two{"e", {}};
    two.attributes.set("a", "1");
    two.attributes.set("b", "1");
    // This element breaks both limits: two attributes against one, and 1 + 2 + 2 = 5 bytes against
    // 4. Getting AttributeLimit fixes the order of the checks.
    EXPECT_EQ(doc.create(NodeKind{two}).error(), Error::AttributeLimit);
    NodeKind::Element heavy{"e", {}};
    heavy.attributes.set("long", "value");
    // One attribute is allowed, so only the bytes are wrong: 1 + 4 + 5 = 10 against 4.
    EXPECT_EQ(doc.create(NodeKind{heavy}).error(), Error::ByteLimit);
    EXPECT_EQ(doc.count(), 1u);
}

TEST(Document, TextOperations) {
    Document doc = make({.max_nodes = 10, .max_depth = 10, .max_bytes = 8, .max_attributes = 1});
    NodeId e = doc.create(element("e")).value();
    NodeId t = doc.create(text("ab")).value();
    NodeId c = doc.create(NodeKind::Comment{"c"}).value();
    NodeId d = doc.create(NodeKind::Doctype{"d"}).value();
    // Text can be changed in text and comment nodes. An element and a doctype refuse it, even
    // though the doctype's data counts as bytes.
    EXPECT_FAILS_UNCHANGED(doc, doc.set_text(e, "x"), InvalidKind);
    EXPECT_FAILS_UNCHANGED(doc, doc.append_text(d, "x"), InvalidKind);
    EXPECT_EQ(doc.bytes(), 5u);  // e + ab + c + d
    ASSERT_TRUE(doc.set_text(c, "cc").has_value());
    ASSERT_TRUE(doc.append_text(t, "xy").has_value());
    EXPECT_EQ(doc.bytes(), 8u);
    EXPECT_FAILS_UNCHANGED(doc, doc.append_text(t, "y"), ByteLimit);
    // Releasing the old 4 bytes and adding 5 gives 8 - 4 + 5 = 9, one over the limit.
    EXPECT_FAILS_UNCHANGED(doc, doc.set_text(t, "abcde"), ByteLimit);
    ASSERT_TRUE(doc.set_text(t, "xyz").has_value());  // the old 4 bytes are released first
    EXPECT_EQ(doc.get(t).value()->kind.text()->data, "xyz");
    // budget_after takes the bytes released, then the bytes added, and the document holds 7 at
    // this point. Releasing 9 would go below zero, and adding SIZE_MAX would wrap round to 6. Both
    // must fail and not yield a small total that looks valid.
    EXPECT_EQ(doc.budget_after(9, 0).error(), Error::ByteLimit);
    EXPECT_EQ(doc.budget_after(0, SIZE_MAX).error(), Error::ByteLimit);
    // 7 - 7 + 8 = 8 is exactly the limit and is accepted.
    EXPECT_EQ(doc.budget_after(7, 8).value(), 8u);
}

TEST(Document, DisplayForms) {
    std::ostringstream out;
    out << NodeId{7, 3, 2} << " " << Error::IdentityExhausted;
    EXPECT_EQ(out.str(), "NodeId { document: 7, index: 3, generation: 2 } IdentityExhausted");
    // The first two handles are equal and merge into one entry. The third differs in its
    // generation alone, which must be enough to keep it apart.
    std::unordered_set<NodeId> set{NodeId{1, 2, 3}, NodeId{1, 2, 3}, NodeId{1, 2, 4}};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tavnor::dom
