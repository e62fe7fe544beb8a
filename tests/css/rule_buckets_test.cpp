// RuleBuckets: every feature finds exactly its rules in order, whatever shares its
// probe sequence, each with the word set for it beside it; kinds and case are told
// apart as the matcher tells them apart.
#include "css/rule_buckets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tavnor::css {
namespace {

TEST(RuleBuckets, EveryFeatureFindsItsRulesInOrder) {
    RuleBuckets buckets;
    std::map<std::tuple<FeatureKind, std::string>, std::vector<std::uint32_t>> expected;
    const FeatureKind kinds[] = {FeatureKind::Id, FeatureKind::Class, FeatureKind::Type};
    // 3,000 rules over 700 names of each kind: many buckets, long probe runs, and
    // the same name as an id, a class and a type.
    for (std::uint32_t rule = 0; rule < 3000; ++rule) {
        const FeatureKind kind = kinds[rule % 3];
        std::string name = "n";  // in two steps: GCC 12 warns falsely on the one-line form
        name += std::to_string((rule * 7919) % 700);
        buckets.add(kind, name, rule);
        expected[{kind, name}].push_back(rule);
    }
    buckets.finish();
    // Each rule's word sits beside it, whatever bucket it landed in.
    auto word_of = [](std::uint32_t rule) { return 0x9E3779B97F4A7C15ull * (rule + 1); };
    buckets.set_words(word_of);
    for (const auto& [key, rules] : expected) {
        const auto& [kind, name] = key;
        auto found = buckets.find(kind, feature_hash(kind, name), name);
        EXPECT_EQ(std::vector<std::uint32_t>(found.begin(), found.end()), rules) << name;
        const std::uint64_t* words = buckets.words_of(found);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(words[i], word_of(found[i])) << name << " " << i;
        }
    }

    struct Absent {
        FeatureKind kind;
        const char* name;
    };
    const Absent absent[] = {
        {FeatureKind::Id, "n700"},
        {FeatureKind::Class, "N1"},
        {FeatureKind::Id, ""},
        {FeatureKind::Type, "m1"},
    };
    for (const Absent& a : absent) {
        EXPECT_TRUE(buckets.find(a.kind, feature_hash(a.kind, a.name), a.name).empty()) << a.name;
    }
    // Types are held in lower case and found in any case.
    RuleBuckets types;
    types.add(FeatureKind::Type, "div", 4);
    types.finish();
    auto upper = types.find(FeatureKind::Type, feature_hash(FeatureKind::Type, "DiV"), "DiV");
    EXPECT_EQ(std::vector<std::uint32_t>(upper.begin(), upper.end()),
              std::vector<std::uint32_t>{4});
    EXPECT_TRUE(RuleBuckets{}.find(FeatureKind::Class, 1, "x").empty());
}

}  // namespace
}  // namespace tavnor::css
