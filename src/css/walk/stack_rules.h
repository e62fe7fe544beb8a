// StackRules: selectors compiled into the form the stack matcher answers from the
// open elements (css/walk/stack_matcher.h), by rule number. Compiling reads the selector
// alone, never a document, so a page's rules are compiled once with its prepared
// sheets and every walk over every frame only reads them. Used by PreparedTables
// and the StackMatcher.
// OPTIMIZATION: compiling each selector once per page, not once per element, is what lets
// the stack matcher answer most rules with a few comparisons.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "css/reuse/flat_index.h"
#include "css/selectors/selectors.h"

namespace tavnor::css {

class StackRules {
  public:
    // Compiles `selector` as rule `rule`; one number, one selector. The compiled form
    // points into the selector, which must stay where it is while these are used.
    void add(std::uint32_t rule, const Selector& selector);
    // Gives rule `rule` the compiled form of rule `twin`, already added, whose
    // selector equals its own: the form points into the twin's selector, which reads
    // the same.
    void share(std::uint32_t rule, std::uint32_t twin);

  private:
    // Read by the stack matcher alone, in its inner loops: it takes the vectors
    // directly rather than through accessors.
    friend class StackMatcher;
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // One simple selector in the form the stack can answer.
    struct Test {
        enum class Kind : std::uint8_t {
            Type,
            Universal,
            Id,
            Class,
            Attribute,
            Not,
            Is,
            Root,
            Nth
        };
        Kind kind;
        std::uint32_t hash = 0;      // feature_hash of the name (type, id, class)
        std::string_view name = {};  // points into the selector
        const Simple::Attribute* attribute = nullptr;
        const PseudoClass::Nth* nth = nullptr;  // :nth-child and its last and of-type forms
        std::uint32_t first_nested = 0;         // Not and Is (also :where): the argument selectors
        std::uint32_t nested_count = 0;
    };
    // An argument selector of :not, :is or :where.
    struct Nested {
        const Selector* selector;
        std::uint32_t first_compound;
    };
    struct Compound {
        std::uint32_t first_test;
        std::uint32_t test_count;
        // The number of the part left of this compound (the compounds before it and
        // the combinators after them), the same for every selector that has the same
        // tests there; unused for a first compound.
        std::uint32_t left_part = 0;
    };
    struct Compiled {
        // Unknown: never added, so the matcher leaves it to match_at, which gives
        // the same answer and steps.
        enum class State : std::uint8_t { Unknown, Stack, Document };
        State state = State::Unknown;
        std::uint32_t first_compound = 0;
        std::uint32_t anchor_test = none;  // in the last compound, for a selector with an anchor
        // Whether the last compound is the anchor's test alone after a descendant
        // combinator (`article .c p`, most rules that reach the matcher): anchored,
        // such a rule is the search above the parent that its children share.
        bool anchor_then_search = false;
        std::uint32_t last = 0;            // the last compound's index
        std::uint32_t last_left_part = 0;  // its left part's number, when it has one
    };

    // The rule's compiled form, or null when it was never added.
    const Compiled* find(std::uint32_t rule) const {
        if (rule >= compiled_.size() || compiled_[rule].state == Compiled::State::Unknown) {
            return nullptr;
        }
        return &compiled_[rule];
    }

    // Where the test Selector::anchor names is in the last compound, or none.
    static std::uint32_t anchor_test(const Selector& selector);
    // Adds the selector's compounds and tests; false when one needs the document.
    bool compile(const Selector& selector, std::uint32_t& first_compound);
    // Numbers the left part of compound k of a selector being compiled (the tests of
    // compounds 0 to k - 1 and the combinators after them), given the number of the
    // left part of compound k - 1 (none for k = 1).
    std::uint32_t left_part_number(const Selector& selector, std::uint32_t first_compound,
                                   std::size_t k, std::uint32_t before);

    std::vector<Compiled> compiled_;  // by rule number
    std::vector<Compound> compounds_;
    std::vector<Test> tests_;
    std::vector<Nested> nested_;
    // Left parts by their keys (their tests, written out): the latest with each hash
    // of a key, and every key with the one before it of the same hash.
    struct LeftPartKey {
        std::uint32_t at;  // in left_part_words_
        std::uint32_t size;
        std::uint32_t previous;  // same hash, or FlatIndex::none
    };
    FlatIndex left_parts_;
    std::vector<LeftPartKey> left_part_keys_;     // by number
    std::vector<std::uint64_t> left_part_words_;  // every key, one after another
    std::vector<std::uint64_t> left_part_key_;    // scratch for the keys
};

}  // namespace tavnor::css
