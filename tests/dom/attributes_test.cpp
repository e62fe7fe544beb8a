// Attributes: adding through position() and insert_at() keeps the same map, and
// reports the same duplicates, as insert() does.
#include "dom/attributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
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

// Every change, and copies and moves taken along the way, against a std::map of
// the same pairs: the list keeps its own block of pairs, which it grows, shifts
// and shrinks by hand.
TEST(Attributes, ChangesAgreeWithAMap) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        std::uint64_t rng = seed;
        auto next = [&rng](std::size_t bound) {
            rng = rng * 6364136223846793005ull + 1442695040888963407ull;
            return static_cast<std::size_t>(rng >> 33) % bound;
        };
        // Few names, so that changes meet existing ones; some values allocate.
        auto name = [&next] { return std::string(1, static_cast<char>('a' + next(9))); };
        auto value = [&next] {
            return std::string(next(2) == 0 ? 3 : 20, 'v') + std::to_string(next(100));
        };
        Attributes list;
        std::map<std::string, std::string> map;
        std::vector<std::pair<Attributes, std::map<std::string, std::string>>> kept;
        for (int step = 0; step < 60; ++step) {
            const std::string n = name();
            switch (next(5)) {
                case 0: {
                    const std::string v = value();
                    std::optional<std::string> old;
                    if (auto it = map.find(n); it != map.end()) old = it->second;
                    EXPECT_EQ(list.set(n, v), old);
                    map[n] = v;
                    break;
                }
                case 1: {
                    const std::string v = value();
                    EXPECT_EQ(list.insert(n, v), map.emplace(n, v).second);
                    break;
                }
                case 2: {
                    const Attributes::Position where = list.position(n);
                    EXPECT_EQ(where.present, map.contains(n));
                    if (!where.present) {
                        const std::string v = value();
                        list.insert_at(where, std::string(n), v);
                        map.emplace(n, v);
                    }
                    break;
                }
                case 3: {
                    std::optional<std::string> old;
                    if (auto it = map.find(n); it != map.end()) old = it->second;
                    EXPECT_EQ(list.erase(n), old);
                    map.erase(n);
                    break;
                }
                case 4:  // a copy now, a move later; both must keep what they had
                    if (next(2) == 0) {
                        kept.emplace_back(list, map);
                    } else {
                        Attributes moved = std::move(list);
                        list = Attributes(moved);
                        kept.emplace_back(std::move(moved), map);
                    }
                    break;
            }
            ASSERT_EQ(list.size(), map.size()) << seed << "/" << step;
            auto it = map.begin();
            for (const Attribute& a : list) {
                EXPECT_EQ(a.name, it->first);
                EXPECT_EQ(a.value, it->second);
                EXPECT_EQ(*list.find(a.name), a.value);
                ++it;
            }
        }
        for (const auto& [copy, pairs] : kept) {
            ASSERT_EQ(copy.size(), pairs.size());
            EXPECT_TRUE(std::equal(copy.begin(), copy.end(), pairs.begin(),
                                   [](const Attribute& a, const auto& p) {
                                       return a.name == p.first && a.value == p.second;
                                   }));
        }
    }
}

}  // namespace
}  // namespace tavnor::dom
