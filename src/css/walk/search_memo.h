// SearchMemo: the outcomes of the stack matcher's ancestor searches, remembered
// while the element the search starts above stays open. Whether the left part of
// a selector (its compounds before some combinator, and those combinators) matches
// above an open element, and the steps that took, follow from that element's
// ancestors alone: every child of the element, and every rule with the same left
// part (`main section p`, `main section a`), gets the same answer for the same
// steps. Used by the StackMatcher.
// OPTIMIZATION: children of one element, and rules that share a left part, would
// otherwise repeat the same ancestor search for every rule and every child.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavnor::css {

class SearchMemo {
  public:
    static constexpr std::uint64_t max_steps = 0xFFFFFFFF;  // more are not remembered
    // Places kept for each open element, by its left parts' numbers. A page's rules
    // have a few hundred left parts, and a parent is asked about a few dozen of them.
    static constexpr std::size_t places_per_element = 256;
    struct Outcome {
        std::uint32_t steps;
        bool found;
    };

    // The outcome of the left part `prefix` above the open element numbered
    // `serial`, which is at `position` on the stack, or null.
    const Outcome* find(std::uint32_t prefix, std::uint32_t position, std::uint32_t serial) const {
        const std::size_t at = place(prefix, position);
        if (at >= places_.size()) return nullptr;
        const Place& known = places_[at];
        return known.serial == serial && known.prefix == prefix ? &known.outcome : nullptr;
    }
    // Remembers an outcome in place of whatever the same place held: that was
    // another left part, or an element that has closed since (numbers are never
    // given twice), so a find that meets it misses and the search is made again.
    void add(std::uint32_t prefix, std::uint32_t position, std::uint32_t serial, Outcome outcome) {
        const std::size_t at = place(prefix, position);
        if (at >= places_.size()) places_.resize((std::size_t{position} + 1) * places_per_element);
        places_[at] = Place{prefix, serial, outcome};
    }

  private:
    // Each open element's places in a row of their own, the element's number telling
    // whose outcome a place holds: nothing is cleared when an element closes, and a
    // lookup is one read, without probing.
    static constexpr std::uint32_t no_element = 0xFFFFFFFF;
    struct Place {
        std::uint32_t prefix = 0;
        std::uint32_t serial = no_element;
        Outcome outcome{};
    };
    static std::size_t place(std::uint32_t prefix, std::uint32_t position) {
        return std::size_t{position} * places_per_element + (prefix & (places_per_element - 1));
    }

    std::vector<Place> places_;
};

}  // namespace tavnor::css
