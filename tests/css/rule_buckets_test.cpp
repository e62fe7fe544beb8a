// RuleBuckets: every feature finds exactly its rules in order, whatever shares its
// probe sequence; kinds and case are told apart as the matcher tells them apart.
#include "css/cascade/rule_buckets.h"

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
    for (const auto& [key, rules] : expected) {
        const auto& [kind, name] = key;
        auto found = buckets.find(kind, feature_hash(kind, name), name);
        EXPECT_EQ(std::vector<std::uint32_t>(found.begin(), found.end()), rules) << name;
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

// A name is confirmed byte for byte once its hash matched: asked with the hash of a
// held name, a name of the same length that differs in any one byte finds nothing.
// The comparison reads words, so the names are shorter than one, of one, across
// words and longer.
TEST(RuleBuckets, OnlyTheSameBytesConfirmAHash) {
    const std::size_t sizes[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24};
    for (FeatureKind kind : {FeatureKind::Class, FeatureKind::Type}) {
        for (std::size_t size : sizes) {
            std::string name;
            for (std::size_t i = 0; i < size; ++i) name += static_cast<char>('a' + i % 26);
            RuleBuckets buckets;
            buckets.add(kind, name, 7);
            buckets.finish();
            const std::uint32_t hash = feature_hash(kind, name);
            auto held = buckets.find(kind, hash, name);
            EXPECT_EQ(std::vector<std::uint32_t>(held.begin(), held.end()),
                      std::vector<std::uint32_t>{7})
                << name;
            for (std::size_t at = 0; at < size; ++at) {
                std::string other = name;
                other[at] = '0';  // not a letter, so no case folding takes it back
                EXPECT_TRUE(buckets.find(kind, hash, other).empty()) << other;
            }
        }
    }
}

// The walk that tests each needed feature once per run of 64 rules lets through
// exactly the rules whose features the filter may all contain, in bucket order:
// buckets shorter and longer than a run, rules needing nothing, one feature or four,
// features repeated within a run and features whose filter bits are the same.
TEST(RuleBuckets, WalkLetsThroughTheRulesTheFilterMayAllow) {
    const std::uint32_t bucket_sizes[] = {1, 5, 63, 64, 65, 130, 200};
    RuleBuckets buckets;
    std::vector<std::string> names;
    std::uint32_t rule = 0;
    for (std::size_t b = 0; b < std::size(bucket_sizes); ++b) {
        names.push_back("t");  // in two steps: GCC 12 warns falsely on the one-line form
        names.back() += std::to_string(b);
        for (std::uint32_t i = 0; i < bucket_sizes[b]; ++i) {
            buckets.add(FeatureKind::Type, names.back(), rule++);
        }
    }
    buckets.finish();
    // Features of 40 classes, and two hashes that set the same filter bits.
    std::vector<std::uint32_t> features;
    for (int i = 0; i < 40; ++i) {
        std::string name = "c";
        name += std::to_string(i);
        features.push_back(feature_hash(FeatureKind::Class, name));
    }
    features.push_back(0x00AB1234u);
    features.push_back(0x77AB1234u);
    std::vector<std::vector<std::uint32_t>> needed(rule);
    for (std::uint32_t r = 0; r < rule; ++r) {
        for (std::uint32_t k = 0; k < (r * 7) % 5; ++k) {
            needed[r].push_back(features[(r * 13 + k * 17) % features.size()]);
        }
    }
    buckets.set_requirements([&](std::uint32_t r) { return needed[r]; });

    for (int seed = 0; seed < 60; ++seed) {
        // Filters from empty to dense, as deep elements' are.
        AncestorFilter filter;
        for (std::size_t f = 0; f < features.size(); ++f) {
            if ((f * 31 + static_cast<std::size_t>(seed) * 7) % 60 < static_cast<std::size_t>(seed))
                filter.add(features[f]);
        }
        for (const std::string& name : names) {
            const auto found =
                buckets.find(FeatureKind::Type, feature_hash(FeatureKind::Type, name), name);
            std::vector<std::uint32_t> expected, walked;
            for (std::uint32_t r : found) {
                AncestorFilter::Bits bits{};
                for (std::uint32_t hash : needed[r]) AncestorFilter::add_bits(bits, hash);
                if (filter.may_contain_all(bits)) expected.push_back(r);
            }
            buckets.for_each_passing(found, filter, [&](std::uint32_t r) { walked.push_back(r); });
            EXPECT_EQ(walked, expected) << name << " filter " << seed;
        }
    }
}

}  // namespace
}  // namespace tavnor::css
