// append_new_element and append_new_text build a node's slot in place under a
// remembered parent, append_character_data joins a last text child or adds one;
// they must agree with create followed by append (and the node removed again when
// the append fails) on every result, error and later state, whatever limits are
// hit and whatever edits come in between.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

// Everything a step can change, without the identity the two documents differ in.
// Appended piece by piece: GCC 12 warns falsely about some string concatenations.
std::vector<std::string> state(const Document& doc) {
    std::vector<std::string> out{std::to_string(doc.count()), std::to_string(doc.bytes())};
    std::string vacant;
    for (std::size_t index : doc.free_slots()) {
        vacant += std::to_string(index);
        vacant += ',';
    }
    out.push_back(vacant);
    for (const Slot& slot : doc.slots()) {
        std::string line = std::to_string(slot.generation);
        if (slot.node) {
            const Node& node = *slot.node;
            line += " ^";
            line += node.parent ? std::to_string(node.parent->index) : "-";
            for (NodeId child : node.children) {
                line += ' ';
                line += std::to_string(child.index);
            }
            if (const auto* e = node.kind.element()) {
                line += " <";
                line += e->name;
                for (const Attribute& a : e->attributes) {
                    line += ' ';
                    line += a.name;
                    line += '=';
                    line += a.value;
                }
            } else if (const auto* t = node.kind.text()) {
                line += " \"";
                line += t->data;
            }
        }
        out.push_back(line);
    }
    return out;
}

NodeId mirror(NodeId id, const Document& other) {
    return NodeId{other.identity(), id.index, id.generation};
}

// What a builder did before the fused calls: create, append, remove on failure.
std::expected<NodeId, Error> create_then_append(Document& doc, NodeId parent, NodeKind kind) {
    auto created = doc.create(std::move(kind));
    if (!created) return created;
    if (auto appended = doc.append(parent, *created); !appended) {
        EXPECT_TRUE(doc.remove_subtree(*created).has_value());
        return std::unexpected(appended.error());
    }
    return created;
}

// What a builder did before append_character_data: join the last child when it is
// a text, else add a text node.
std::expected<void, Error> character_data_by_hand(Document& doc, NodeId parent,
                                                  const std::string& data) {
    const Node* node = doc.find(parent);
    if (node == nullptr) return std::unexpected(Error::InvalidId);
    if (!node->children.empty()) {
        const NodeId last = node->children.back();
        const NodeKind* kind = doc.kind(last);
        if (kind != nullptr && kind->text() != nullptr) return doc.append_text(last, data);
    }
    auto created = create_then_append(doc, parent, NodeKind::Text{data});
    if (!created) return std::unexpected(created.error());
    return {};
}

std::string text_of(std::size_t length) {
    return std::string(length, 'x');
}

// The fused calls copy a short string's whole in-place buffer rather than its
// bytes: every length around that buffer's size, bytes that differ (a NUL among
// them), and a short string in allocated memory must arrive whole, and leave the
// source empty as a move does.
TEST(AppendNew, NamesAndTextsOfEveryLengthArriveWhole) {
    std::vector<std::string> sources;
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string bytes;
        for (std::size_t i = 0; i < length; ++i) bytes += static_cast<char>(i == 3 ? 0 : 'a' + i);
        sources.push_back(bytes);
    }
    std::string allocated_short(100, 'z');
    allocated_short.resize(5);
    sources.push_back(allocated_short);

    Document doc = std::move(Document::make(page_limits).value());
    for (const std::string& source : sources) {
        // A new element is remembered as a parent, so what goes under it takes
        // the fused path.
        std::string name = source;
        name.reserve(source == allocated_short ? 100 : 0);
        const NodeId element = doc.append_new_element(doc.root(), std::move(name), {}).value();
        EXPECT_EQ(doc.kind(element)->element()->name, source);
        const NodeId inner = doc.append_new_element(element, std::string(source), {}).value();
        EXPECT_EQ(doc.kind(inner)->element()->name, source);

        std::string text = source;
        const NodeId added = doc.append_new_text(inner, std::move(text)).value();
        EXPECT_EQ(doc.kind(added)->text()->data, source);
        EXPECT_TRUE(text.empty());

        std::string data = source;
        const NodeId holder = doc.append_new_element(inner, "p", {}).value();
        ASSERT_TRUE(doc.append_character_data(holder, std::move(data)).has_value());
        EXPECT_TRUE(data.empty());
        const Node* node = doc.find(holder);
        ASSERT_EQ(node->children.size(), 1u);
        EXPECT_EQ(doc.kind(node->children[0])->text()->data, source) << source.size();

        const NodeId viewed = doc.append_new_element(inner, "p", {}).value();
        ASSERT_TRUE(doc.append_character_data(viewed, std::string_view(source)).has_value());
        ASSERT_TRUE(doc.append_character_data(viewed, std::string_view(source)).has_value());
        const Node* joined = doc.find(viewed);
        ASSERT_EQ(joined->children.size(), 1u);
        EXPECT_EQ(doc.kind(joined->children[0])->text()->data, source + source) << source.size();
    }
}

TEST(AppendNew, AgreesWithCreateThenAppend) {
    // Small limits, so that every one of them is hit along the way: nodes, depth,
    // bytes (texts of up to 40 bytes against 400) and attributes.
    constexpr Limits limits{.max_nodes = 30, .max_depth = 5, .max_bytes = 400, .max_attributes = 2};
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        Document fast = std::move(Document::make(limits).value());
        Document plain = std::move(Document::make(limits).value());
        std::vector<NodeId> ids{fast.root()};  // handles of `fast`, some gone stale
        NodeId last = fast.root();
        std::uint64_t rng = seed;
        auto next = [&rng](std::size_t bound) {
            rng = rng * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<std::size_t>(rng >> 33) % bound;
        };
        for (int step = 0; step < 200; ++step) {
            // Mostly under the last new node or its parent, as in a page.
            NodeId parent = next(3) != 0 ? last : ids[next(ids.size())];
            switch (next(8)) {
                case 0:
                case 1:
                case 2: {
                    Attributes attributes;
                    for (std::size_t i = next(4); i > 0; --i) {
                        std::string name = "a";
                        name += std::to_string(i);
                        attributes.set(std::move(name), "v");
                    }
                    const std::string name = next(2) == 0 ? "div" : "e";
                    auto expected = create_then_append(plain, mirror(parent, plain),
                                                       NodeKind::Element{name, attributes});
                    std::string moved_name = name;
                    auto got = fast.append_new_element(parent, std::move(moved_name),
                                                       std::move(attributes));
                    ASSERT_EQ(got.has_value(), expected.has_value()) << seed << "/" << step;
                    if (got) {
                        EXPECT_EQ(got->index, expected->index);
                        ids.push_back(*got);
                        last = *got;
                    } else {
                        EXPECT_EQ(got.error(), expected.error());
                    }
                    break;
                }
                case 3: {
                    std::string data = text_of(next(41));
                    // Both forms a builder uses: a string it hands over, and a view
                    // of bytes it still holds.
                    auto got = step % 2 == 0
                                   ? fast.append_character_data(parent, std::string(data))
                                   : fast.append_character_data(parent, std::string_view(data));
                    EXPECT_EQ(got, character_data_by_hand(plain, mirror(parent, plain), data));
                    break;
                }
                case 4: {
                    std::string data = text_of(next(41));
                    auto expected =
                        create_then_append(plain, mirror(parent, plain), NodeKind::Text{data});
                    auto got = fast.append_new_text(parent, std::move(data));
                    ASSERT_EQ(got.has_value(), expected.has_value()) << seed << "/" << step;
                    if (got) {
                        EXPECT_EQ(got->index, expected->index);
                        ids.push_back(*got);
                    } else {
                        EXPECT_EQ(got.error(), expected.error());
                    }
                    break;
                }
                case 5: {  // frees slots for reuse, and makes some handles stale
                    NodeId doomed = ids[next(ids.size())];
                    EXPECT_EQ(fast.remove_subtree(doomed),
                              plain.remove_subtree(mirror(doomed, plain)));
                    break;
                }
                case 6: {  // changes ancestors, so that remembered depths must go
                    NodeId other = ids[next(ids.size())];
                    EXPECT_EQ(fast.append(parent, other),
                              plain.append(mirror(parent, plain), mirror(other, plain)));
                    break;
                }
                case 7: {
                    NodeId other = ids[next(ids.size())];
                    if (next(2) == 0) {
                        EXPECT_EQ(fast.detach(other), plain.detach(mirror(other, plain)));
                    } else {
                        EXPECT_EQ(fast.move_children(other, parent),
                                  plain.move_children(mirror(other, plain), mirror(parent, plain)));
                    }
                    break;
                }
            }
            ASSERT_EQ(state(fast), state(plain)) << "seed " << seed << " step " << step;
        }
    }
}

// A builder comes back to a parent after many nodes went elsewhere (a paragraph
// still open while a run of blocks went after its section). Whether the
// paragraph's remembered depth is still held, was pushed out by later slots or
// went stale when a move changed its ancestors, the fused calls must give what
// create and append give.
TEST(AppendNew, ReturningToAParentAfterManyNodesAgreesWithCreateThenAppend) {
    struct Case {
        std::size_t blocks_between;  // blocks added under body before coming back
        bool moved_deeper;           // the paragraph moved a level down after them
    };
    // Each block adds three slots (a div, its text, a line break), so that between
    // 85 and 86 of them the new slots pass every remembered entry's place.
    const std::vector<Case> cases{{0, false},  {1, false},   {85, false}, {86, false},
                                  {87, false}, {200, false}, {200, true}, {3, true}};
    for (const Case& c : cases) {
        // The paragraph's children sit at depth 4, or 5 once it moved, so a chain of
        // three new elements under it meets max_depth at its last, or second, step.
        // The blocks' children sit at depth 3: a depth remembered for one of their
        // slots, or from before the move, would let the chain go further.
        constexpr Limits limits{
            .max_nodes = 2000, .max_depth = 6, .max_bytes = 100000, .max_attributes = 2};
        Document fast = std::move(Document::make(limits).value());
        Document plain = std::move(Document::make(limits).value());
        const NodeId body = fast.append_new_element(fast.root(), "body", {}).value();
        const NodeId section = fast.append_new_element(body, "section", {}).value();
        const NodeId p = fast.append_new_element(section, "p", {}).value();
        create_then_append(plain, plain.root(), NodeKind::Element{"body", {}}).value();
        create_then_append(plain, mirror(body, plain), NodeKind::Element{"section", {}}).value();
        create_then_append(plain, mirror(section, plain), NodeKind::Element{"p", {}}).value();
        for (std::size_t i = 0; i < c.blocks_between; ++i) {
            const NodeId div = fast.append_new_element(body, "div", {}).value();
            EXPECT_TRUE(fast.append_character_data(div, "block").has_value());
            EXPECT_TRUE(fast.append_new_element(body, "br", {}).has_value());
            const NodeId plain_div =
                create_then_append(plain, mirror(body, plain), NodeKind::Element{"div", {}})
                    .value();
            EXPECT_TRUE(character_data_by_hand(plain, plain_div, "block").has_value());
            EXPECT_TRUE(create_then_append(plain, mirror(body, plain), NodeKind::Element{"br", {}})
                            .has_value());
        }
        if (c.moved_deeper) {
            const NodeId wrapper = fast.append_new_element(section, "div", {}).value();
            ASSERT_TRUE(fast.append(wrapper, p).has_value());
            const NodeId plain_wrapper =
                create_then_append(plain, mirror(section, plain), NodeKind::Element{"div", {}})
                    .value();
            ASSERT_TRUE(plain.append(plain_wrapper, mirror(p, plain)).has_value());
        }
        EXPECT_EQ(fast.append_character_data(p, "tail"),
                  character_data_by_hand(plain, mirror(p, plain), "tail"))
            << c.blocks_between;
        NodeId under = p;
        std::size_t added = 0;
        for (const char* name : {"b", "i", "span"}) {
            auto got = fast.append_new_element(under, name, {});
            auto expected =
                create_then_append(plain, mirror(under, plain), NodeKind::Element{name, {}});
            ASSERT_EQ(got.has_value(), expected.has_value()) << c.blocks_between << name;
            if (!got) {
                EXPECT_EQ(got.error(), expected.error());
                break;
            }
            under = *got;
            ++added;
        }
        EXPECT_EQ(added, c.moved_deeper ? 1u : 2u) << c.blocks_between;
        EXPECT_EQ(state(fast), state(plain)) << c.blocks_between;
    }
}

// Text changed after a fused call stored it, then removed, its slot reused: the
// same charges, errors and strings as for a node made by create and append.
TEST(AppendNew, TextChangedAfterwardsIsChargedAsCreated) {
    constexpr Limits limits{.max_nodes = 10, .max_depth = 4, .max_bytes = 64, .max_attributes = 2};
    Document fast = std::move(Document::make(limits).value());
    Document plain = std::move(Document::make(limits).value());
    const NodeId p = fast.append_new_element(fast.root(), std::string("p"), Attributes{}).value();
    create_then_append(plain, plain.root(), NodeKind::Element{"p", {}}).value();
    const NodeId t = fast.append_new_text(p, std::string(20, 'a')).value();
    create_then_append(plain, mirror(p, plain), NodeKind::Text{std::string(20, 'a')}).value();
    for (Document* doc : {&fast, &plain}) {
        const NodeId text = mirror(t, *doc);
        ASSERT_TRUE(doc->append_text(text, std::string(30, 'b')).has_value());
        EXPECT_EQ(doc->append_text(text, std::string(20, 'c')).error(), Error::ByteLimit);
        ASSERT_TRUE(doc->set_text(text, "short").has_value());
        EXPECT_EQ(doc->bytes(), 6u);  // "p" and "short"
        ASSERT_TRUE(doc->remove_subtree(text).has_value());
    }
    EXPECT_EQ(state(fast), state(plain));
    const NodeId again = fast.append_new_text(p, std::string("again")).value();
    create_then_append(plain, mirror(p, plain), NodeKind::Text{"again"}).value();
    EXPECT_EQ(again.index, t.index);
    EXPECT_EQ(again.generation, t.generation + 1);
    EXPECT_FALSE(fast.valid(t));
    EXPECT_EQ(fast.kind(again)->text()->data, "again");
    EXPECT_EQ(state(fast), state(plain));
}

// Comments and doctypes take the general fused call (append_created_or_remove of
// what create returns): under a text (no children
// allowed), at the depth limit, past the byte and node limits and under a stale
// handle it gives create and append's error and leaves the same document.
TEST(AppendNew, CommentsAndDoctypesAgreeWithCreateThenAppend) {
    constexpr Limits limits{.max_nodes = 6, .max_depth = 3, .max_bytes = 40, .max_attributes = 2};
    Document fast = std::move(Document::make(limits).value());
    Document plain = std::move(Document::make(limits).value());
    const NodeId a = fast.append_new_element(fast.root(), "a", {}).value();
    const NodeId b = fast.append_new_element(a, "b", {}).value();
    const NodeId text = fast.append_new_text(a, "t").value();
    const NodeId gone = fast.append_new_element(a, "g", {}).value();
    ASSERT_TRUE(fast.remove_subtree(gone).has_value());
    create_then_append(plain, plain.root(), NodeKind::Element{"a", {}}).value();
    create_then_append(plain, mirror(a, plain), NodeKind::Element{"b", {}}).value();
    create_then_append(plain, mirror(a, plain), NodeKind::Text{"t"}).value();
    const NodeId plain_gone =
        create_then_append(plain, mirror(a, plain), NodeKind::Element{"g", {}}).value();
    ASSERT_TRUE(plain.remove_subtree(plain_gone).has_value());

    const struct {
        NodeId parent;
        NodeKind kind;
        std::optional<Error> error;
    } steps[] = {
        {fast.root(), NodeKind::Doctype{"html"}, std::nullopt},
        {text, NodeKind::Comment{"under a text"}, Error::InvalidParent},
        {gone, NodeKind::Comment{"stale parent"}, Error::InvalidId},
        {b, NodeKind::Comment{"at the depth limit"}, Error::DepthLimit},
        {a, NodeKind::Comment{std::string(40, 'x')}, Error::ByteLimit},
        {a, NodeKind::Comment{"fits"}, std::nullopt},
        {a, NodeKind::Comment{"past the node limit"}, Error::NodeLimit},
    };
    for (const auto& step : steps) {
        auto expected = create_then_append(plain, mirror(step.parent, plain), step.kind);
        auto got = fast.append_created_or_remove(step.parent, fast.create(step.kind));
        ASSERT_EQ(got.has_value(), expected.has_value());
        EXPECT_EQ(got ? std::nullopt : std::optional<Error>(got.error()), step.error);
        if (got) {
            EXPECT_EQ(got->index, expected->index);
        } else {
            EXPECT_EQ(got.error(), expected.error());
        }
        EXPECT_EQ(state(fast), state(plain));
    }
}

}  // namespace
}  // namespace tavnor::dom
