// RuleBuckets: rules indexed by the feature of their last compound that an element
// must have (its id, one of its classes, its type), in one open-addressed table
// keyed by that feature's hash, the one the ancestor filter and the stack matcher
// compute for the element anyway. Each bucket lists its rules in rule order, and
// is walked in runs of 64 rules against the ancestor filter. An element then tests
// only the rules it could match instead of every rule of the sheets; the plain
// cascade uses it too, and tests/css/rule_index_test.cpp checks it against a walk
// over every rule.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/compiler.h"
#include "css/reuse/short_text_hash.h"
#include "css/syntax/text.h"
#include "css/walk/ancestor_filter.h"

namespace tavnor::css {

class RuleBuckets {
  public:
    // Rules in increasing number; type names in ASCII lower case.
    void add(FeatureKind kind, std::string_view name, std::uint32_t rule);
    // After the last add().
    void finish();

    // After finish(): the features each rule needs on an ancestor, as the hashes the
    // ancestor filter tests (`required(rule)` gives a range of them). Each bucket's
    // rules are then taken in runs of 64, with, for every feature some rule of a run
    // needs, the bits of the rules that need it: a walk turns down the rules needing
    // a feature the filter lacks by testing each feature once instead of each rule,
    // which matters because most rules of a type's bucket need an ancestor's class
    // the element's ancestors do not have.
    template <typename Required>
    void set_requirements(Required required) {
        runs_.clear();
        run_features_.clear();
        runs_.reserve(rules_.size());
        run_features_.reserve(rules_.size());
        first_run_.assign(rules_.size(), 0);
        for (const Slot& slot : slots_) {
            if (slot.count == 0) continue;
            first_run_[slot.first] = static_cast<std::uint32_t>(runs_.size());
            for (std::uint32_t start = 0; start < slot.count; start += 64) {
                const std::uint32_t size = std::min<std::uint32_t>(64, slot.count - start);
                Run run{static_cast<std::uint32_t>(run_features_.size()), 0,
                        size == 64 ? ~0ull : (1ull << size) - 1};
                for (std::uint32_t i = 0; i < size; ++i) {
                    for (std::uint32_t hash : required(rules_[slot.first + start + i])) {
                        add_run_feature(run, hash, 1ull << i);
                    }
                }
                runs_.push_back(run);
            }
        }
    }
    // After set_requirements(): calls `visit(rule)` for every rule of `found` (a span
    // find() returned) whose needed features the filter may all contain, in order:
    // the rules AncestorFilter::may_contain_all would let through, no others.
    // OPTIMIZATION: inline in its caller, so that what the visits keep in registers
    // stays there.
    template <typename Visit>
    TAVNOR_ALWAYS_INLINE void for_each_passing(std::span<const std::uint32_t> found,
                                               const AncestorFilter& filter, Visit&& visit) const {
        const Run* run = runs_.data() + first_run_[place_of(found)];
        for (std::size_t start = 0; start < found.size(); start += 64, ++run) {
            std::uint64_t turned_down = 0;
            const RunFeature* feature = run_features_.data() + run->first_feature;
            const AncestorFilter::Bits& bits = filter.bits();
            // Unrolled by eight: a type's bucket has some 25 features to test, at
            // about five instructions each, and the loop's own count was a third of
            // them at four per round. Most features are missing: gathering the
            // rules they turn down with one `or` and clearing them once takes fewer
            // instructions than clearing them feature by feature.
#pragma GCC unroll 8
            for (std::uint32_t f = 0; f < run->feature_count; ++f, ++feature) {
                // AncestorFilter::may_contain with the words and bits taken ahead.
                if ((bits[feature->first_word] & feature->first_bit) == 0 ||
                    (bits[feature->second_word] & feature->second_bit) == 0) {
                    turned_down |= feature->rules;
                }
            }
            std::uint64_t passing = run->all & ~turned_down;
            for (; passing != 0; passing &= passing - 1) {
                visit(found[start + static_cast<std::size_t>(std::countr_zero(passing))]);
            }
        }
    }
    // A bucket's place: where its first rule is among all buckets' rules.
    std::uint32_t place_of(std::span<const std::uint32_t> found) const {
        return static_cast<std::uint32_t>(found.data() - rules_.data());
    }

    // The rules of the feature with this name and its feature_hash; a type name is
    // compared ignoring ASCII case.
    std::span<const std::uint32_t> find(FeatureKind kind, std::uint32_t hash,
                                        std::string_view name) const {
        if (slots_.empty()) return {};
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& slot = slots_[i];
            if (slot.count == 0) return {};
            if (slot.hash == hash && slot.kind == kind && same_name(kind, slot, name)) {
                return std::span<const std::uint32_t>(rules_).subspan(slot.first, slot.count);
            }
        }
    }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        FeatureKind kind = FeatureKind::Id;
        std::uint32_t name_at = 0;  // in names_
        std::uint32_t name_size = 0;
        std::uint32_t first = 0;  // in rules_
        std::uint32_t count = 0;  // none in an empty slot
    };
    struct Pending {
        FeatureKind kind;
        std::uint32_t hash;
        std::uint32_t name_at;
        std::uint32_t name_size;
        std::uint32_t rule;
    };
    // Up to 64 rules of one bucket and the features they need.
    struct Run {
        std::uint32_t first_feature;  // in run_features_
        std::uint32_t feature_count;
        std::uint64_t all;  // a bit for each rule of the run
    };
    struct RunFeature {
        std::uint64_t rules;  // the run's rules that need it
        // The filter words and bits the feature's hash sets, as AncestorFilter::add.
        std::uint64_t first_bit;
        std::uint64_t second_bit;
        std::uint32_t hash;
        std::uint8_t first_word;
        std::uint8_t second_word;
    };
    // Features of one run that set the same filter bits (the filter tests two bits
    // of a hash, set by its low 16 bits) are tested once. Runs need few features.
    void add_run_feature(Run& run, std::uint32_t hash, std::uint64_t rule) {
        for (std::uint32_t f = run.first_feature; f < run_features_.size(); ++f) {
            if ((run_features_[f].hash & 0xFFFF) == (hash & 0xFFFF)) {
                run_features_[f].rules |= rule;
                return;
            }
        }
        run_features_.push_back(RunFeature{rule, 1ull << (hash & 63), 1ull << ((hash >> 8) & 63),
                                           hash, static_cast<std::uint8_t>((hash & 0xFF) >> 6),
                                           static_cast<std::uint8_t>(((hash >> 8) & 0xFF) >> 6)});
        ++run.feature_count;
    }
    std::size_t mask() const {
        return slots_.size() - 1;
    }
    bool same_name(FeatureKind kind, const Slot& slot, std::string_view name) const {
        const std::string_view held(names_.data() + slot.name_at, slot.name_size);
        if (name.size() != held.size()) return false;
        // OPTIMIZATION: exactly first, by words inline: element names are lower case but for the
        // odd document built by hand, and the names are short.
        return same_short_text(name, held) ||
               (kind == FeatureKind::Type && text::equals_ignoring_ascii_case(name, held));
    }

    std::string names_;  // every added name, one after another
    std::vector<Pending> pending_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> rules_;
    std::vector<Run> runs_;  // each bucket's runs in turn, when set
    std::vector<RunFeature> run_features_;
    std::vector<std::uint32_t> first_run_;  // by the place of a bucket's first rule
};

}  // namespace tavnor::css
