// Texts the tree builder adds live in the document's pool, texts made anywhere else
// in their own string: both must read, compare, change, copy and move alike, at
// every length around the string's in-place buffer and the pool's chunk sizes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dom/document.h"

namespace tavnor::dom {
namespace {

constexpr Limits roomy{
    .max_nodes = 100000, .max_depth = 8, .max_bytes = 1u << 26, .max_attributes = 4};

// Distinct bytes, a NUL among them, so that a copy cut short or shifted shows.
std::string bytes_of(std::size_t length, char salt) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        out += i % 97 == 5 ? '\0' : static_cast<char>('a' + (i + salt) % 26);
    }
    return out;
}

// Lengths around the in-place buffer (15), small copies, the first pool chunk
// (4,096 bytes) and the size from which a text gets a chunk of its own.
const std::vector<std::size_t> lengths{0,    1,    15, 16,   17,   31,     32,     33,
                                       63,   64,   65, 4095, 4096, 4097,   262144, 262145,
                                       1000, 5000, 70, 2,    300,  600000, 18};

struct Built {
    Document doc;
    std::vector<NodeId> texts;
    std::vector<std::string> expected;
};

// One text per length, half through append_character_data and half through
// append_new_text, each under its own element.
Built build_texts() {
    Built built{std::move(Document::make(roomy).value()), {}, {}};
    const NodeId body = built.doc.append_new_element(built.doc.root(), "body", {}).value();
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::string source = bytes_of(lengths[i], static_cast<char>(i));
        const NodeId p = built.doc.append_new_element(body, "p", {}).value();
        if (i % 2 == 0) {
            EXPECT_TRUE(built.doc.append_character_data(p, std::string(source)).has_value());
            built.texts.push_back(built.doc.find(p)->children.back());
        } else {
            built.texts.push_back(built.doc.append_new_text(p, std::string(source)).value());
        }
        built.expected.push_back(source);
    }
    return built;
}

std::string_view text_at(const Document& doc, NodeId id) {
    return doc.kind(id)->text()->data;
}

TEST(TextData, BuilderTextsOfEveryLengthReadBack) {
    Built built = build_texts();
    std::size_t total = std::string_view("body").size() + lengths.size();  // the names
    for (std::size_t i = 0; i < built.texts.size(); ++i) {
        EXPECT_EQ(text_at(built.doc, built.texts[i]), built.expected[i]) << lengths[i];
        EXPECT_EQ(built.doc.kind(built.texts[i])->text()->data.size(), lengths[i]);
        total += lengths[i];
    }
    EXPECT_EQ(built.doc.bytes(), total);
}

TEST(TextData, ChangesAfterPoolingKeepBytesAndCharges) {
    Built built = build_texts();
    Document& doc = built.doc;
    for (std::size_t i = 0; i < built.texts.size(); ++i) {
        const NodeId t = built.texts[i];
        std::string& want = built.expected[i];
        const std::size_t before = doc.bytes();
        switch (i % 3) {
            case 0:  // grows past whatever buffer held it, several times
                for (int round = 0; round < 3; ++round) {
                    const std::string more = bytes_of(7 + 20 * round, 'q');
                    ASSERT_TRUE(doc.append_text(t, more).has_value());
                    want += more;
                }
                break;
            case 1:  // replaced by a shorter and then a longer string
                ASSERT_TRUE(doc.set_text(t, "x").has_value());
                ASSERT_TRUE(doc.set_text(t, bytes_of(40, 'r')).has_value());
                want = bytes_of(40, 'r');
                break;
            case 2:  // joined by more character data, as the builder joins runs
                ASSERT_TRUE(doc.append_character_data(*doc.parent(t), "tail").has_value());
                want += "tail";
                break;
        }
        EXPECT_EQ(text_at(doc, t), want) << lengths[i];
        EXPECT_EQ(doc.bytes(), before - lengths[i] + want.size()) << lengths[i];
    }
    // Removed, and the slots reused (last freed first) by new pooled texts: the
    // survivors are intact.
    const NodeId holder = doc.append_new_element(doc.root(), "div", {}).value();
    std::vector<NodeId> removed;
    for (std::size_t i = 0; i < built.texts.size(); i += 4) {
        ASSERT_TRUE(doc.remove_subtree(built.texts[i]).has_value());
        removed.push_back(built.texts[i]);
    }
    for (auto gone = removed.rbegin(); gone != removed.rend(); ++gone) {
        const NodeId again = doc.append_new_text(holder, bytes_of(50, 's')).value();
        EXPECT_EQ(again.index, gone->index);
        EXPECT_EQ(again.generation, gone->generation + 1);
        EXPECT_FALSE(doc.valid(*gone));
        EXPECT_EQ(text_at(doc, again), bytes_of(50, 's'));
    }
    for (std::size_t i = 0; i < built.texts.size(); ++i) {
        if (i % 4 != 0) {
            EXPECT_EQ(text_at(doc, built.texts[i]), built.expected[i]) << lengths[i];
        }
    }
}

TEST(TextData, NodesCopiedOutOutliveTheDocument) {
    std::vector<Node> copies;
    std::vector<NodeKind::Text> texts;
    std::vector<std::string> expected;
    {
        Built built = build_texts();
        for (NodeId t : built.texts) {
            copies.push_back(*built.doc.find(t));
            texts.push_back(*built.doc.kind(t)->text());
            // A copy reads, and compares, the same as the pooled original.
            EXPECT_EQ(copies.back().kind, built.doc.find(t)->kind);
        }
        expected = built.expected;
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i].kind.text()->data, expected[i]) << lengths[i];
        EXPECT_EQ(texts[i].data, expected[i]) << lengths[i];
        EXPECT_EQ(texts[i], NodeKind::Text{expected[i]});
    }
}

TEST(TextData, MovedDocumentKeepsItsTexts) {
    Built built = build_texts();
    Document moved = std::move(built.doc);
    for (std::size_t i = 0; i < built.texts.size(); ++i) {
        EXPECT_EQ(text_at(moved, built.texts[i]), built.expected[i]) << lengths[i];
    }
    // Assigned over a document with pooled texts of its own, which go with it.
    Built other = build_texts();
    other.doc = std::move(moved);
    for (std::size_t i = 0; i < built.texts.size(); ++i) {
        EXPECT_EQ(text_at(other.doc, built.texts[i]), built.expected[i]) << lengths[i];
    }
    const NodeId more =
        other.doc.append_new_text(*other.doc.parent(built.texts[2]), bytes_of(30, 'm')).value();
    EXPECT_EQ(text_at(other.doc, more), bytes_of(30, 'm'));
}

// The budget is charged by length whatever holds the bytes: a text that fills it
// exactly fits, one more byte does not and changes nothing; in the in-place buffer
// (15) and in the pool alike.
TEST(TextData, TextReachesTheByteBudgetExactly) {
    for (std::size_t length : {15u, 16u, 40u, 5000u}) {
        const Limits limits{
            .max_nodes = 10, .max_depth = 4, .max_bytes = 2 + length, .max_attributes = 1};
        Document doc = std::move(Document::make(limits).value());
        const NodeId p = doc.append_new_element(doc.root(), "p", {}).value();
        const NodeId q = doc.append_new_element(doc.root(), "q", {}).value();
        EXPECT_EQ(doc.append_character_data(p, bytes_of(length + 1, 'b')).error(),
                  Error::ByteLimit);
        EXPECT_EQ(doc.count(), 3u);
        EXPECT_EQ(doc.bytes(), 2u);
        const NodeId t = doc.append_new_text(p, bytes_of(length, 'b')).value();
        EXPECT_EQ(doc.bytes(), limits.max_bytes);
        EXPECT_EQ(doc.append_text(t, "z").error(), Error::ByteLimit);
        EXPECT_EQ(doc.append_character_data(q, std::string(1, 'z')).error(), Error::ByteLimit);
        EXPECT_EQ(text_at(doc, t), bytes_of(length, 'b'));
        EXPECT_EQ(doc.count(), 4u);
        EXPECT_EQ(doc.bytes(), limits.max_bytes);
    }
}

// What readers do with a text: view it, compare it with every kind of string, join
// it into strings and print it.
TEST(TextData, ReadsLikeAString) {
    Built built = build_texts();
    const TextData& pooled = built.doc.kind(built.texts[3])->text()->data;  // 16 bytes
    const std::string same = built.expected[3];
    const TextData owned = same;
    EXPECT_EQ(pooled, owned);
    EXPECT_EQ(pooled, same);
    EXPECT_EQ(same, pooled);
    EXPECT_EQ(pooled, std::string_view(same));
    EXPECT_FALSE(pooled == "other");
    EXPECT_EQ(TextData("abc"), "abc");
    EXPECT_EQ("<" + pooled + ">", "<" + same + ">");
    EXPECT_EQ(std::string("<") + pooled, "<" + same);
    EXPECT_EQ(pooled + std::string(">"), same + ">");
    std::string joined = "[";
    joined += pooled;
    EXPECT_EQ(joined, "[" + same);
    std::ostringstream printed;
    printed << pooled;
    EXPECT_EQ(printed.str(), same);
    EXPECT_EQ(std::string(pooled.begin(), pooled.end()), same);
    EXPECT_EQ(pooled.front(), same.front());
    EXPECT_EQ(pooled.back(), same.back());
    EXPECT_EQ(pooled[7], same[7]);

    // A copy is independent of its source; a move leaves the source empty.
    TextData copy = pooled;
    copy.append("!");
    EXPECT_EQ(copy, same + "!");
    EXPECT_EQ(pooled, same);
    TextData moved = std::move(copy);
    EXPECT_EQ(moved, same + "!");
    EXPECT_TRUE(copy.empty());
    moved = "new";
    EXPECT_EQ(moved, "new");
    moved = pooled;
    EXPECT_EQ(moved, same);
}

}  // namespace
}  // namespace tavnor::dom
