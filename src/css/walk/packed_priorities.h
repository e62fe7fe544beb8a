// Each sheet declaration's priority (level, specificity, order) packed into one
// number, laid out per rule for the Cascader's loop that picks the winners of a
// matched list. It depends on the prepared rules alone, so it is built once with
// the shared tables (css/cascade/prepared_tables.h) instead of once per walk.
// OPTIMIZATION: the winners' loop runs for every matched declaration, and one integer
// comparison there is cheaper than comparing level, specificity and order in turn.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "css/cascade/cascade.h"

namespace tavnor::css {

// A sheet declaration's value as a computed style holds it when the build stores
// it as declared: trimmed, of a known property, not custom, without var(), not a
// CSS-wide keyword and within the value limit. Only such a winner can set the value
// an element starts with anyway (its parent's value of an inherited property, else
// the default), which the winners' memo then leaves out of its key. Whether it
// sets the default is worked out here, so that only an inherited property's value
// is compared with the parent's when a winner is chosen.
struct PlainValue {
    const char* data = nullptr;
    std::uint32_t size = 0;
    PropertyId id = unknown_property;
    bool inherits = false;         // plain, and the base is the parent's value when it has one
    bool repeats_default = false;  // plain, and the same text as the property's default
};
PlainValue plain_value_of(const PreparedDeclaration& declaration);

struct PackedPriorities {
    // Of the level in a packed key; below it the rule's specificity and order plus
    // the declaration's position in the rule.
    static constexpr std::uint64_t level_shift = 60;

    // A rule's place in `keys`, and when every name rank fits one word (sheets name
    // a few dozen properties) the bits of the ranks its declarations name, so that
    // the ranks present are gathered per matched rule instead of per declaration.
    struct RuleSpan {
        std::uint64_t ranks;  // when one_word
        std::uint32_t first;  // in keys
        std::uint32_t count;
    };
    struct DeclarationKey {
        std::uint64_t key;  // ordered as the declarations' Priority
        std::uint32_t name_rank;
        std::uint32_t rule;
    };

    // Whether every part fitted its bits (always but for absurd sheets); when not,
    // the other fields are empty and the winners are chosen by Priority.
    bool packed = false;
    bool one_word = false;             // every name rank fits one word
    std::vector<RuleSpan> rule_spans;  // by rule
    std::vector<DeclarationKey> keys;  // by rule and declaration
    // By position in keys: the declaration's index among the prepared declarations,
    // read only for winners.
    std::vector<std::uint32_t> declaration_of_key;
    // By declaration: the first declaration with the same name and value text.
    // Winner lists that differ only in which rule declared the same thing build
    // the same style, so the winners' memo keys them by these; numbered here once
    // instead of looked up by value in every walk.
    std::vector<std::uint32_t> canonical;
    // By position in keys, what the winners' loop asks of a winning declaration:
    // its canonical number and plain value side by side, so that a winner costs
    // one read of the tables besides its key instead of three.
    struct WinnerFact {
        PlainValue value;
        std::uint32_t canonical;
    };
    std::vector<WinnerFact> winner_facts;
    // Positions in keys stay below this, so that the Cascader can tell them from
    // a style attribute's candidates by the top bit.
    static constexpr std::size_t max_keys = std::size_t{1} << 31;
};

// `total` is the declaration count of all rules, `name_count` how many names they
// declare.
PackedPriorities pack_priorities(std::span<const PreparedRule> rules,
                                 std::span<const PreparedDeclaration> declarations,
                                 std::uint64_t total, std::size_t name_count);

}  // namespace tavnor::css
