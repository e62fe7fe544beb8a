// Selector matching (Selectors Level 4, "Evaluating a Selector"): right to left with
// backtracking over ancestors and siblings, bounded by a step budget the caller
// owns. The plain matcher the cascade and every faster matcher are tested against.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <unordered_set>

#include "css/error.h"
#include "css/selectors/selectors.h"
#include "css/walk/match_walk.h"
#include "css/walk/sibling_index.h"
#include "dom/document.h"

namespace tavnor::css {

// What the interaction pseudo-classes (:hover, :focus, :active, :focus-within) are
// matched against. The page pipeline passes an empty one.
struct MatchContext {
    std::optional<dom::NodeId> focused;
    std::optional<dom::NodeId> active;
    std::unordered_set<dom::NodeId> hovered;
};

// The budget the cascade gives every rule it tests.
inline constexpr std::uint64_t match_budget = 100000;

// Whether `selector` up to compound `compound` (call with the last index) matches
// `element`. Every call, every simple-selector test and every step to an ancestor
// or sibling spends one unit of `budget`; running out is MatchLimit. A sibling step
// is one element sibling passed: the nearest one before or after the element for
// :first-child, :last-child and :only-child when there is one, every one before it
// (after it, for the last forms) for the :nth- forms, which count its position,
// and each one a sibling combinator moves to.
std::expected<bool, Error> match_at(const Selector& selector, std::size_t compound,
                                    const dom::Document& document, dom::NodeId element,
                                    const MatchContext& context, std::uint64_t& budget);
// The same with the places of siblings and the outcomes of searches kept in `walk`
// from call to call, for a walk over a document (and a context and selectors) that
// do not change meanwhile.
std::expected<bool, Error> match_at(const Selector& selector, std::size_t compound,
                                    const dom::Document& document, dom::NodeId element,
                                    const MatchContext& context, std::uint64_t& budget,
                                    MatchWalk& walk);

// The :nth- forms from an element's place: the steps counting its position takes
// (the element siblings before it, or after it from the end), its 1-based
// position, and whether a n + b names that position for some n >= 0.
// What SiblingIndex::find must tell of a place for `nth` (nth_needs).
// OPTIMIZATION: inline, as both matchers run them for every test.
inline unsigned nth_needs(const PseudoClass::Nth& nth) {
    return (nth.from_end ? SiblingIndex::count : SiblingIndex::at_only) |
           (nth.of_type ? SiblingIndex::of_type | SiblingIndex::count : SiblingIndex::at_only);
}

inline std::uint64_t nth_steps(const SiblingIndex::Place& place, bool from_end) {
    return from_end ? place.count - 1 - place.at : place.at;
}

inline std::uint64_t nth_position(const SiblingIndex::Place& place, const PseudoClass::Nth& nth) {
    if (nth.of_type) return nth.from_end ? place.type_count - place.type_at : place.type_at + 1;
    return nth.from_end ? place.count - place.at : place.at + 1;
}

inline bool nth_matches(const PseudoClass::Nth& nth, std::uint64_t position) {
    // a n + b = position for some n >= 0. In 64 bits while position - b cannot
    // overflow them (a written b is small), which spares the wide division.
    constexpr std::int64_t small = std::int64_t{1} << 62;
    const auto place = static_cast<std::int64_t>(position);
    if (nth.b > -small && nth.b < small) {
        const std::int64_t offset = place - nth.b;
        if (nth.a == 0) return offset == 0;
        return offset % nth.a == 0 && offset / nth.a >= 0;
    }
    __extension__ typedef __int128 Wide;
    const Wide offset = static_cast<Wide>(place) - nth.b;
    if (nth.a == 0) return offset == 0;
    return offset % nth.a == 0 && offset / nth.a >= 0;
}

// Whether the element has the attribute the selector asks for, with its value.
bool attribute_holds(const Simple::Attribute& selector, const dom::NodeKind::Element& element);

// The node's parent when that is a live element (the document node is not one here).
std::optional<dom::NodeId> parent(const dom::Document& document, dom::NodeId node);
// The nearest preceding sibling that is an element.
std::optional<dom::NodeId> previous(const dom::Document& document, dom::NodeId node);

}  // namespace tavnor::css
