// What preparation derives from one selector alone: the features its ancestors must
// have, whether it can tell siblings apart, whether it is its anchor's test alone,
// and the hash twin numbering groups it by. The selector cache keeps these beside
// the selectors it lends, so a page's next preparation takes them instead of walking
// every selector again.
// OPTIMIZATION: these facts are derived once per selector text, not once per preparation.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "css/selectors/selectors.h"
#include "css/walk/ancestor_filter.h"

namespace tavnor::css {

// Features some ancestor must have for a selector to match (for the AncestorFilter);
// at most four are kept, as the filter bits they set together. Kept apart from the
// rules, as most candidate rules of an element are rejected by these alone and need
// nothing else.
inline constexpr std::uint8_t max_ancestor_requirements = 4;
struct AncestorRequirement {
    AncestorFilter::Bits bits{};
    std::uint8_t count = 0;  // features taken, at most four
    // The words of `bits` or-ed together: a bit missing from the filter's folded
    // words is missing from the filter, so most rules are turned down by one test.
    std::uint64_t folded = 0;
    // The features' hashes, which set `bits`; the rule buckets test them one by one.
    std::array<std::uint32_t, max_ancestor_requirements> hashes{};
    std::span<const std::uint32_t> features() const { return {hashes.data(), count}; }

    friend bool operator==(const AncestorRequirement&, const AncestorRequirement&) = default;
};

struct SelectorFacts {
    AncestorRequirement ancestors;
    // Whether it could match one of two siblings with the same name and attributes
    // but not the other (see Prepared::sibling_sensitive).
    bool sibling_sensitive = false;
    // Whether it is its anchor's test alone (`.c`, `#i`, `p`).
    bool anchor_only = false;
    // Equal selectors have equal hashes; twin numbering compares whole only the
    // selectors whose hashes are equal.
    std::uint64_t twin_hash = 0;

    friend bool operator==(const SelectorFacts&, const SelectorFacts&) = default;
};

SelectorFacts facts_of(const Selector& selector);

}  // namespace tavnor::css
