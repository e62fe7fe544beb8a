// Attributes: adding through position() and insert_at() keeps the same map, and
// reports the same duplicates, as insert() does.
#include "dom/attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavnor::dom {
namespace {

// Each pair is added in order; a name given twice keeps its first value. Names
// and values over fifteen bytes take the allocating path of a string.
const std::vector<std::vector<Attribute>> sequences = {
    {},
    {{"href", "https://example.org/articles/long?ref=front&page=2"}},
    {{"src", "a"}, {"alt", "b"}, {"width", "640"}, {"height", "360"}},  // front, end, middle
    {{"z", "1"}, {"y", "2"}, {"x", "3"}, {"w", "4"}, {"v", "5"}},       // always at the front
    {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}},       // always at the end
    {{"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"c", "5"}, {"b", "6"}},
    {{"data-a-rather-long-name", "first value that is long"},
     {"data-a-rather-long-name", "second"},
     {"data-a-rather-long-nam", ""},
     {"", "empty name"},
     {"", "again"}},
};

TEST(Attributes, InsertAtAgreesWithInsert) {
    for (const std::vector<Attribute>& pairs : sequences) {
        Attributes inserted;
        Attributes placed;
        for (const Attribute& pair : pairs) {
            const bool added = inserted.insert(pair.name, pair.value);
            const Attributes::Position where = placed.position(pair.name);
            EXPECT_EQ(where.present, !added) << pair.name;
            if (!where.present) placed.insert_at(where, std::string(pair.name), pair.value);
            EXPECT_EQ(placed, inserted) << pair.name;
        }
    }
}

}  // namespace
}  // namespace tavnor::dom
