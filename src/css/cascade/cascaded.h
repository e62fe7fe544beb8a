// The cascaded map of one element: one winning declaration per property, kept while
// the matching rules and the style attribute are inserted. Internal to the cascade
// (css/cascade/cascade.cpp and css/walk/cascader.cpp; the Cascader keeps candidates as scratch).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/per_thread.h"
#include "css/cascade/cascade.h"

namespace tavnor::css {

// Inline declarations whose name no sheet declares have no rank.
inline constexpr std::uint32_t unranked = std::numeric_limits<std::uint32_t>::max();
// The declaration index of a style attribute's declaration.
inline constexpr std::uint32_t inline_declaration = std::numeric_limits<std::uint32_t>::max();

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

inline std::uint8_t level_of(Origin origin, bool important) {
    auto base = static_cast<std::uint8_t>(origin);
    return important ? static_cast<std::uint8_t>(6 - base) : base;
}

// The priority of a sheet declaration, `d` being the rule's declaration `i`.
inline Priority sheet_priority(const PreparedRule& rule, const PreparedDeclaration& d,
                               std::size_t i) {
    return Priority{level_of(rule.origin, d.important), false, rule.selector.specificity,
                    saturating_add(rule.order, i)};
}

// One declaration competing for its property.
struct Candidate {
    std::string_view name;  // physical name
    PropertyId id;          // of the name, or unknown_property
    std::string_view value;
    std::uint32_t rank;  // Prepared::declared_names position, or unranked
    // Position in Prepared::declarations, or inline_declaration: everything above
    // follows from it for a sheet declaration, so it names the winner in memo keys.
    std::uint32_t declaration;
    bool custom;
    bool has_var;
    const PropertyInfo* info;
    Priority priority;
};

// Names declared in the sheets have a rank, so their slot is found by index; the
// rest (style attributes naming properties no sheet uses) are searched by name.
// The first Cascaded alive on a thread fills the thread's scratch; one made while it
// lives (or while the thread exits) fills scratch of its own.
class Cascaded {
  public:
    explicit Cascaded(std::size_t ranks);
    ~Cascaded();
    Cascaded(const Cascaded&) = delete;
    Cascaded& operator=(const Cascaded&) = delete;

    // Keeps the candidate when its priority is greater than or equal to the
    // stored one's: later declarations win ties.
    void insert(const Candidate& c);

    // The winners in name order; call once, after the last insert.
    const std::vector<Candidate>& sorted();

  private:
    static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
    // Unranked names (a style attribute's, which no sheet declares) are searched
    // among the winners while there are few; beyond that they are found by name, so
    // that a style attribute of twenty thousand such declarations is not
    // quadratic.
    static constexpr std::uint32_t few_unranked = 16;
    struct Scratch {
        std::vector<std::uint32_t> slot_of_rank;  // all `empty` between elements
        std::vector<Candidate> winners;
        // Filled only once few_unranked were inserted, emptied after.
        std::unordered_map<std::string_view, std::uint32_t> unranked_at;
    };
    // OPTIMIZATION: scratch kept per thread: most elements need the same few dozen entries, and
    // allocating them afresh for each costs more than the rest of the work.
    base::PerThread<Scratch>::Lease lease_;
    std::optional<Scratch> own_;  // made only when the lease gives nothing
    Scratch& scratch_;
    std::uint32_t unranked_count_ = 0;
};

// What matching one element's candidate rules cost and touched.
struct MatchRecord {
    std::uint64_t steps = 0;  // matching steps spent, across all rules tested
    // Some rule that reached the matcher could tell the element from an identical
    // previous sibling (Prepared::sibling_sensitive).
    bool sibling_sensitive = false;
};

}  // namespace tavnor::css
