// create_element and create_text are create for a builder's strings: for every
// case they must give the same handle or error and leave the same document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

// One call to compare: the limits and earlier contents of the document, then the node to make.
// is_text picks which pair of calls runs, so name_or_data is the text's data when it is set and
// the element's name otherwise.
struct Case {
    const char* what;
    Limits limits;
    int filler_nodes;   // texts created before the compared call
    bool remove_first;  // the first of them removed again, leaving a vacant slot
    bool is_text;
    std::string name_or_data;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Builds a new list at each call, so each document gets its own. The pairs go in through set, so a
// name given twice would keep its last value.
Attributes attributes_of(const Case& c) {
    Attributes out;
    for (const auto& [name, value] : c.attributes) out.set(name, value);
    return out;
}

// Everything create can change: counts, bytes, slots and the new node's kind.
std::string state(const Document& doc) {
    // Appended piece by piece: GCC 12 warns falsely about some string concatenations.
    std::string out;
    // For the first case, a one-byte name with attributes of 5 and 3 bytes, this gives 2/9/2/0/:
    // the root and the element, 9 bytes, two slots, none free.
    for (std::size_t n : {doc.count(), doc.bytes(), doc.slots().size(), doc.free_slots().size()}) {
        out += std::to_string(n);
        out += '/';
    }
    for (const Slot& slot : doc.slots()) {
        out += '|';
        out += std::to_string(slot.generation);
        // A vacant slot adds just its generation, which still shows which slot was left empty.
        if (!slot.node) continue;
        if (const auto* e = slot.node->kind.element()) {
            out += '<';
            out += e->name;
            for (const Attribute& a : e->attributes) {
                out += ' ';
                out += a.name;
                out += '=';
                out += a.value;
            }
        } else if (const auto* t = slot.node->kind.text()) {
            out += '"';
            out += t->data;
        }
    }
    return out;
}

// Runs twice per case, so that both documents start with the same contents. Each filler costs one
// node and one byte.
Document prepared(const Case& c) {
    Document doc = std::move(Document::make(c.limits).value());
    std::vector<NodeId> made;
    for (int i = 0; i < c.filler_nodes; ++i)
        made.push_back(doc.create(NodeKind::Text{"f"}).value());
    if (c.remove_first && !made.empty()) {
        EXPECT_TRUE(doc.remove_subtree(made.front()).has_value());
    }
    return doc;
}

TEST(CreateInPlace, AgreesWithCreate) {
    constexpr Limits roomy{.max_nodes = 8, .max_depth = 8, .max_bytes = 40, .max_attributes = 2};
    // The root counts as a node, so seven fillers use up all eight. With one of them removed the
    // count is seven but eight slots exist, and the new node has to take the vacant one.
    const std::vector<Case> cases = {
        {"element with attributes", roomy, 0, false, false, "a", {{"href", "x"}, {"id", "y"}}},
        {"element in a vacant slot", roomy, 3, true, false, "p", {}},
        {"too many attributes", roomy, 0, false, false, "a", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"attributes over the budget",
         roomy,
         0,
         false,
         false,
         "a",
         {{"title", std::string(40, 'x')}}},
        {"element at the node limit", roomy, 7, false, false, "p", {}},
        {"slots exhausted, count not", roomy, 7, true, false, "p", {}},
        {"text", roomy, 1, false, true, "words and more words", {}},
        {"text in a vacant slot", roomy, 2, true, true, "t", {}},
        {"text over the budget", roomy, 0, false, true, std::string(41, 't'), {}},
        {"text at the node limit", roomy, 7, false, true, "t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document general = prepared(c);
        Document in_place = prepared(c);
        auto expected = c.is_text
                            ? general.create(NodeKind::Text{c.name_or_data})
                            : general.create(NodeKind::Element{c.name_or_data, attributes_of(c)});
        std::string data = c.name_or_data;
        auto got = c.is_text ? in_place.create_text(std::move(data))
                             : in_place.create_element(std::move(data), attributes_of(c));
        // The branches below look at got alone and then read both results, so the two must agree
        // first.
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (got) {
            // Index and generation are compared one by one because each document puts its own
            // identity into its handles.
            EXPECT_EQ(got->index, expected->index);
            EXPECT_EQ(got->generation, expected->generation);
            EXPECT_TRUE(in_place.valid(*got));
        } else {
            EXPECT_EQ(got.error(), expected.error());
        }
        EXPECT_EQ(state(in_place), state(general));
    }
}

}  // namespace
}  // namespace tavnor::dom
