// Attribute lists the tree builder hands to append_new_element move into the
// document's pool; lists made anywhere else keep their own block. Both must read,
// change, charge, copy and move alike, whatever the list's length and strings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

constexpr Limits roomy{
    .max_nodes = 1000, .max_depth = 8, .max_bytes = 1u << 20, .max_attributes = 8};

// Lists of every shape a page has: none, one, several, short and long names and
// values (over fifteen bytes a string allocates), an empty value.
std::vector<std::vector<Attribute>> shapes() {
    return {
        {},
        {{"href", "#a"}},
        {{"href", "https://example.org/articles/long?ref=front&page=2"}},
        {{"alt", ""}, {"height", "360"}, {"src", "picture.png"}, {"width", "640"}},
        {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "a value of some length"}},
        {{"data-a-rather-long-name", "and a rather long value too"}},
    };
}

Attributes list_of(const std::vector<Attribute>& pairs) {
    Attributes list;
    for (const Attribute& a : pairs) list.insert(a.name, a.value);
    return list;
}

std::size_t weight(const std::string& name, const Attributes& list) {
    std::size_t total = name.size();
    for (const Attribute& a : list) total += a.name.size() + a.value.size();
    return total;
}

struct Built {
    Document doc;
    std::vector<NodeId> elements;
    std::vector<Attributes> expected;
};

Built build_elements() {
    Built built{std::move(Document::make(roomy).value()), {}, {}};
    const NodeId body = built.doc.append_new_element(built.doc.root(), "body", {}).value();
    for (const std::vector<Attribute>& pairs : shapes()) {
        Attributes list = list_of(pairs);
        built.expected.push_back(list);
        built.elements.push_back(built.doc.append_new_element(body, "e", std::move(list)).value());
        EXPECT_TRUE(list.empty());  // as a move leaves it
    }
    return built;
}

const Attributes& attributes_at(const Document& doc, NodeId id) {
    return doc.kind(id)->element()->attributes;
}

TEST(PooledAttributes, ReadBackAndChargedAsGiven) {
    Built built = build_elements();
    std::size_t total = 4;  // "body"
    for (std::size_t i = 0; i < built.elements.size(); ++i) {
        EXPECT_EQ(attributes_at(built.doc, built.elements[i]), built.expected[i]) << i;
        for (const Attribute& a : built.expected[i]) {
            EXPECT_EQ(*built.doc.attribute(built.elements[i], a.name), a.value);
        }
        total += weight("e", built.expected[i]);
    }
    EXPECT_EQ(built.doc.bytes(), total);
}

// Replacing keeps the pooled block; adding grows it into a heap block; removing
// shifts the rest: the same pairs and charges as a list the document never pooled.
TEST(PooledAttributes, ChangesAgreeWithAListCreatedDirectly) {
    Built built = build_elements();
    Document plain = std::move(Document::make(roomy).value());
    std::vector<NodeId> plain_elements;
    for (const Attributes& list : built.expected) {
        plain_elements.push_back(plain.create(NodeKind::Element{"e", list}).value());
    }
    const std::size_t plain_start = plain.bytes();
    const std::size_t built_start = built.doc.bytes();
    for (std::size_t i = 0; i < built.elements.size(); ++i) {
        for (auto [doc, id] :
             {std::pair{&built.doc, built.elements[i]}, std::pair{&plain, plain_elements[i]}}) {
            EXPECT_EQ(doc->set_attribute(id, "b", "replaced or added").has_value(), true);
            EXPECT_EQ(doc->set_attribute(id, "zz", "at the end, past the block").value(),
                      std::nullopt);
            EXPECT_EQ(doc->set_attribute(id, "0", "at the front").value(), std::nullopt);
            EXPECT_EQ(doc->remove_attribute(id, "href").has_value(), true);
            EXPECT_EQ(doc->remove_attribute(id, "alt").has_value(), true);
        }
        EXPECT_EQ(attributes_at(built.doc, built.elements[i]),
                  attributes_at(plain, plain_elements[i]))
            << i;
    }
    EXPECT_EQ(built.doc.bytes() - built_start, plain.bytes() - plain_start);
    // Removed and the slots reused by new pooled lists: the others are intact.
    const NodeId holder = built.doc.append_new_element(built.doc.root(), "div", {}).value();
    ASSERT_TRUE(built.doc.remove_subtree(built.elements[1]).has_value());
    ASSERT_TRUE(built.doc.remove_subtree(built.elements[4]).has_value());
    for (std::size_t reused : {4u, 1u}) {
        Attributes list = list_of(shapes()[3]);
        const NodeId again = built.doc.append_new_element(holder, "f", std::move(list)).value();
        EXPECT_EQ(again.index, built.elements[reused].index);
        EXPECT_EQ(attributes_at(built.doc, again), list_of(shapes()[3]));
    }
    for (std::size_t i : {0u, 2u, 3u, 5u}) {
        EXPECT_EQ(attributes_at(built.doc, built.elements[i]),
                  attributes_at(plain, plain_elements[i]))
            << i;
    }
}

TEST(PooledAttributes, CopiesOutliveTheDocumentAndMovesKeepThem) {
    std::vector<Node> copies;
    std::vector<Attributes> expected;
    {
        Built built = build_elements();
        for (NodeId id : built.elements) copies.push_back(*built.doc.find(id));
        expected = built.expected;
        // A moved document, and one assigned over another, keep their lists.
        Document moved = std::move(built.doc);
        Built other = build_elements();
        other.doc = std::move(moved);
        for (std::size_t i = 0; i < built.elements.size(); ++i) {
            EXPECT_EQ(attributes_at(other.doc, built.elements[i]), expected[i]) << i;
        }
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].kind.element()->attributes, expected[i]) << i;
    }
}

// The budget and the attribute limit are checked before anything moves into the
// pool: a list that fills the budget exactly fits, a byte more fails and leaves
// the builder's list as it was.
TEST(PooledAttributes, ByteBudgetAndAttributeLimitReachedExactly) {
    const Attributes full = list_of(shapes()[4]);  // five pairs
    const std::size_t charge = weight("e", full);
    const Limits limits{
        .max_nodes = 10, .max_depth = 4, .max_bytes = 1 + charge, .max_attributes = 5};
    Document doc = std::move(Document::make(limits).value());
    const NodeId p = doc.append_new_element(doc.root(), "p", {}).value();
    Attributes too_heavy = full;
    too_heavy.set("e", "a value of some length!");
    EXPECT_EQ(doc.append_new_element(p, "e", std::move(too_heavy)).error(), Error::ByteLimit);
    EXPECT_EQ(too_heavy.size(), 5u);
    Attributes too_many = list_of(shapes()[3]);
    too_many.set("z", "");
    too_many.set("y", "");
    EXPECT_EQ(doc.append_new_element(p, "e", std::move(too_many)).error(), Error::AttributeLimit);
    EXPECT_EQ(too_many.size(), 6u);
    EXPECT_EQ(doc.count(), 2u);
    Attributes fits = full;
    const NodeId e = doc.append_new_element(p, "e", std::move(fits)).value();
    EXPECT_EQ(doc.bytes(), limits.max_bytes);
    EXPECT_EQ(attributes_at(doc, e), full);
    EXPECT_EQ(doc.set_attribute(e, "f", "").error(), Error::AttributeLimit);
    EXPECT_EQ(doc.set_attribute(e, "a", "12").error(), Error::ByteLimit);
    EXPECT_EQ(attributes_at(doc, e), full);
}

}  // namespace
}  // namespace tavnor::dom
