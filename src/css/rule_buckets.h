// RuleBuckets: rules indexed by the feature of their last compound that an element
// must have (its id, one of its classes, its type), in one open-addressed table
// keyed by that feature's hash, the one the ancestor filter and the stack matcher
// compute for the element anyway. Each bucket lists its rules in rule order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/ancestor_filter.h"
#include "css/text.h"

namespace tavnor::css {

class RuleBuckets {
  public:
    // Rules in increasing number; type names in ASCII lower case.
    void add(FeatureKind kind, std::string_view name, std::uint32_t rule);
    // After the last add().
    void finish();

    // After finish(): a word for every rule, kept beside the rules in bucket order,
    // so that a walk over a bucket reads them in sequence instead of looking each
    // rule up. The cascade keeps its ancestor requirements' folded bits there: most
    // rules of a bucket are turned down by those alone.
    template <typename WordOf>
    void set_words(WordOf word_of) {
        words_.resize(rules_.size());
        for (std::size_t i = 0; i < rules_.size(); ++i) words_[i] = word_of(rules_[i]);
    }
    // The words of the rules of `found`, a span find() returned, in the same order.
    const std::uint64_t* words_of(std::span<const std::uint32_t> found) const {
        return found.empty() ? nullptr : words_.data() + (found.data() - rules_.data());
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
    std::size_t mask() const { return slots_.size() - 1; }
    bool same_name(FeatureKind kind, const Slot& slot, std::string_view name) const {
        const std::string_view held = std::string_view(names_).substr(slot.name_at, slot.name_size);
        return kind == FeatureKind::Type ? text::equals_ignoring_ascii_case(name, held)
                                         : name == held;
    }

    std::string names_;  // every added name, one after another
    std::vector<Pending> pending_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> rules_;
    std::vector<std::uint64_t> words_;  // one per entry of rules_, when set
};

}  // namespace tavnor::css
