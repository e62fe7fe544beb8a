// SubjectTests: rules whose selector is one compound of type, id, class, attribute,
// `*` and `:root` tests and `:not`/`:is`/`:where` of one compound of type, id, class
// and `*` tests (`p:not(.c)`, `:root`, `[hidden]`, `a.c`), in a flat form the candidate loop
// answers against the stack matcher's top element without a matcher call. A page's sheet has many
// of them in each type's bucket, and the call, the compiled-form lookup and the nested argument
// walk cost several times the tests themselves. Answers and steps are exactly
// StackMatcher::match's. Used by Prepared::match_rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "css/matching.h"
#include "css/selectors.h"
#include "css/stack_matcher.h"
#include "css/text.h"

namespace tavnor::css {

class SubjectTests {
  public:
    // Adds the next rule's selector (rules in order, one call each).
    void add(const Selector& selector);

    // Whether rule `rule` is answered here, and the most steps its answer can take:
    // a caller with fewer steps to give leaves it to the matcher, whose running out
    // part way is then the same as ever.
    bool answers(std::uint32_t rule) const { return spans_[rule].count != 0; }
    std::uint64_t most_steps(std::uint32_t rule) const { return spans_[rule].most_steps; }

    // Whether rule `rule`, whose selector is `selector` (as added), matches the
    // stack's top element, with the steps StackMatcher::match would have spent
    // added to `steps`. `anchor_holds` as there: the anchor's test is charged and
    // not run.
    bool match(std::uint32_t rule, const Selector& selector, const StackMatcher& stack,
               bool anchor_holds, std::uint64_t& steps) const;

  private:
    struct Test {
        // Not and Is head their argument's `nested` plain tests, which follow them.
        // An attribute test is read from the selector, at its place in the compound.
        enum class Kind : std::uint8_t { Type, Universal, Id, Class, Attribute, Root, Not, Is };
        Kind kind;
        std::uint8_t nested = 0;
        std::uint32_t hash = 0;     // feature_hash of the name (type, id, class)
        std::uint32_t name_at = 0;  // the name in names_
        std::uint32_t name_size = 0;
        bool of_id_or_class = false;  // an attribute test of one of those names
    };
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t count = 0;   // tests of the compound itself; none when not answered
        std::uint32_t anchor = 0;  // the anchor's place among them, or `none`
        std::uint32_t most_steps = 0;
        // The one test to run (in tests_) when it is the last place and every place
        // before it is a held anchor, and it is plain or :not/:is/:where of one plain
        // test (`p:not(.c)`, `[hidden]`, `:root`): its steps are then most_steps
        // whatever it answers. One for when the anchor holds, one for when not; none
        // otherwise.
        std::uint32_t quick_anchored = none;
        std::uint32_t quick_alone = none;
    };
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // match() for the rules without a quick form: each place in turn.
    bool match_places(const Span& span, const Compound& compound, const StackMatcher& stack,
                      bool anchor_holds, std::uint64_t& steps) const;

    // The plain form of one simple selector, when it has one.
    bool plain(const Simple& simple, Test& test);
    std::string_view name(const Test& test) const {
        return std::string_view(names_).substr(test.name_at, test.name_size);
    }
    bool holds(const Test& test, const Compound& compound, const StackMatcher& stack) const;
    // holds() for attribute tests.
    static bool attribute_test_holds(const Test& test, const Compound& compound,
                                     const StackMatcher& stack);

    std::vector<Span> spans_;  // one per rule
    std::vector<Test> tests_;
    std::string names_;  // every test's name, one after another: copies stay valid
};

// Inline: the candidate loop asks for most rules of a type's bucket.
[[gnu::always_inline]] inline bool SubjectTests::holds(const Test& test, const Compound& compound,
                                                       const StackMatcher& stack) const {
    switch (test.kind) {
        case Test::Kind::Type:
            return stack.top_type_hash() == test.hash &&
                   text::equals_ignoring_ascii_case(stack.top_name(), name(test));
        case Test::Kind::Universal:
            return true;
        case Test::Kind::Id: {
            const std::string* id = stack.top_id();
            return id != nullptr && stack.top_id_hash() == test.hash && *id == name(test);
        }
        case Test::Kind::Class:
            for (const StackMatcher::HashedName& c : stack.top_classes()) {
                if (c.hash == test.hash && c.name == name(test)) return true;
            }
            return false;
        case Test::Kind::Attribute:
            if (!test.of_id_or_class && !stack.top_has_other_attributes()) return false;
            return attribute_test_holds(test, compound, stack);
        case Test::Kind::Root:
            return stack.top_is_root();
        case Test::Kind::Not:
        case Test::Kind::Is:
            break;  // answered by match(), which reads their arguments
    }
    return false;
}

// Inline in the candidate loop, which calls it for tens of thousands of rules; the
// rare rules without a quick form take the walk over their places.
[[gnu::always_inline]] inline bool SubjectTests::match(std::uint32_t rule, const Selector& selector,
                                                       const StackMatcher& stack, bool anchor_holds,
                                                       std::uint64_t& steps) const {
    const Compound& compound = selector.compounds[0];
    const Span& span = spans_[rule];
    const std::uint32_t quick = anchor_holds ? span.quick_anchored : span.quick_alone;
    if (quick == none) return match_places(span, compound, stack, anchor_holds, steps);
    steps += span.most_steps;
    const Test& t = tests_[quick];
    if (t.kind == Test::Kind::Not) return !holds(tests_[quick + 1], compound, stack);
    if (t.kind == Test::Kind::Is) return holds(tests_[quick + 1], compound, stack);
    return holds(t, compound, stack);
}

}  // namespace tavnor::css
