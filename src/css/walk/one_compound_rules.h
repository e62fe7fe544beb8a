// OneCompoundRules: rules whose selector is one compound of type, id, class, attribute,
// `*` and `:root` tests and `:not`/`:is`/`:where` of one compound of type, id, class
// and `*` tests (`p:not(.c)`, `:root`, `[hidden]`, `a.c`), in a flat form the candidate loop
// answers against the stack matcher's top element without a matcher call. A page's sheet has many
// of them in each type's bucket, and the call, the compiled-form lookup and the nested argument
// walk cost several times the tests themselves. Answers and steps are exactly
// StackMatcher::match's. Used by Prepared::match_rules.
// OPTIMIZATION: most of a page's rules are one compound, and answering them in the
// candidate loop saves a matcher call per candidate.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/compiler.h"
#include "css/selectors/matching.h"
#include "css/selectors/selectors.h"
#include "css/syntax/text.h"
#include "css/walk/stack_matcher.h"

namespace tavnor::css {

class OneCompoundRules {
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

    // The answer of a rule when it takes a fixed number of steps whatever it answers,
    // for the candidate loop, which reads this one word per rule in place of the
    // per-rule tables match() and Prepared's anchor-only test consult. Found under one
    // of the element's own features (its id, a class, its type): the anchor's test
    // alone (`.c`: always, two steps) or the one test to run besides a held anchor
    // (`p:not(.c)`); found otherwise: a one-test rule (`:root`, `[hidden]`). None of
    // these rules tells two siblings apart: their tests look only at the element's
    // name, attributes and parent.
    struct Fixed {
        enum class Form : std::uint8_t { None, Always, Test, NotTest, IsTest };
        std::uint32_t test = 0;   // in tests_, for Test, NotTest and IsTest
        std::uint16_t steps = 0;  // what match() would charge
        Form form = Form::None;
    };
    Fixed anchored(std::uint32_t rule) const { return anchored_[rule]; }
    Fixed unanchored(std::uint32_t rule) const { return unanchored_[rule]; }
    // match() for a rule with this word (not None), without its steps.
    bool holds_fixed(Fixed way, const Selector& selector, const StackMatcher::Top& top) const {
        return holds_fixed(
            way, [&]() -> const Selector& { return selector; }, top);
    }
    // The same with the selector given by `selector_of()`, called only for the rare
    // attribute tests: the candidate loop then does not work out where it is.
    template <std::invocable SelectorOf>
    bool holds_fixed(Fixed way, SelectorOf&& selector_of, const StackMatcher::Top& top) const;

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
    bool match_places(const Span& span, const Selector& selector, const StackMatcher::Top& top,
                      bool anchor_holds, std::uint64_t& steps) const;

    // The plain form of one simple selector, when it has one.
    bool plain(const Simple& simple, Test& test);
    std::string_view name(const Test& test) const {
        return std::string_view(names_.data() + test.name_at, test.name_size);
    }
    // The selector is read only by attribute tests, which are rare.
    bool holds(const Test& test, const Selector& selector, const StackMatcher::Top& top) const {
        return holds(
            test, [&]() -> const Selector& { return selector; }, top);
    }
    template <std::invocable SelectorOf>
    bool holds(const Test& test, SelectorOf&& selector_of, const StackMatcher::Top& top) const;
    // holds() for attribute tests.
    static bool attribute_test_holds(const Test& test, const Compound& compound,
                                     const StackMatcher::Top& top);

    std::vector<Span> spans_;        // one per rule
    std::vector<Fixed> anchored_;    // one per rule
    std::vector<Fixed> unanchored_;  // one per rule
    std::vector<Test> tests_;
    std::string names_;  // every test's name, one after another: copies stay valid
};

// Inline: the candidate loop asks for most rules of a type's bucket.
template <std::invocable SelectorOf>
TAVNOR_ALWAYS_INLINE inline bool OneCompoundRules::holds(const Test& test, SelectorOf&& selector_of,
                                                         const StackMatcher::Top& top) const {
    // A class first, without the switch's jump: most quick tests are (`p:not(.c)`).
    if (test.kind == Test::Kind::Class) {
        for (std::uint32_t i = 0; i < top.class_count; ++i) {
            const StackMatcher::HashedName& c = top.classes[i];
            if (c.hash == test.hash && c.name == name(test)) return true;
        }
        return false;
    }
    switch (test.kind) {
        case Test::Kind::Type:
            return top.type_hash == test.hash &&
                   text::equals_ignoring_ascii_case(top.element->name, name(test));
        case Test::Kind::Universal:
            return true;
        case Test::Kind::Id:
            return top.id != nullptr && top.id_hash == test.hash && *top.id == name(test);
        case Test::Kind::Class:
            break;  // above
        case Test::Kind::Attribute:
            if (!test.of_id_or_class && !top.other_attributes) return false;
            return attribute_test_holds(test, selector_of().compounds[0], top);
        case Test::Kind::Root:
            return top.root;
        case Test::Kind::Not:
        case Test::Kind::Is:
            break;  // answered by match(), which reads their arguments
    }
    return false;
}

// Inline in the candidate loop, which calls it for tens of thousands of rules; the
// rare rules without a quick form take the walk over their places.
TAVNOR_ALWAYS_INLINE inline bool OneCompoundRules::match(std::uint32_t rule,
                                                         const Selector& selector,
                                                         const StackMatcher& stack,
                                                         bool anchor_holds,
                                                         std::uint64_t& steps) const {
    const Span& span = spans_[rule];
    const StackMatcher::Top top = stack.top();
    const std::uint32_t quick = anchor_holds ? span.quick_anchored : span.quick_alone;
    if (quick == none) return match_places(span, selector, top, anchor_holds, steps);
    steps += span.most_steps;
    const Test& t = tests_[quick];
    if (t.kind == Test::Kind::Not) return !holds(tests_[quick + 1], selector, top);
    if (t.kind == Test::Kind::Is) return holds(tests_[quick + 1], selector, top);
    return holds(t, selector, top);
}

template <std::invocable SelectorOf>
TAVNOR_ALWAYS_INLINE inline bool OneCompoundRules::holds_fixed(Fixed way, SelectorOf&& selector_of,
                                                               const StackMatcher::Top& top) const {
    switch (way.form) {
        case Fixed::Form::Always:
            return true;
        case Fixed::Form::Test:
            return holds(tests_[way.test], selector_of, top);
        case Fixed::Form::NotTest:
            return !holds(tests_[way.test], selector_of, top);
        case Fixed::Form::IsTest:
            return holds(tests_[way.test], selector_of, top);
        case Fixed::Form::None:
            break;
    }
    return false;
}

}  // namespace tavnor::css
