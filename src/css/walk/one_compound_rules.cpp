/*
 * Turns selectors of a single compound into flat runs of small tests, so that such a rule can be
 * matched against the element on top of the walk without going through the general matcher. add()
 * takes the selectors one by one and appends one entry for each to three parallel arrays, whether
 * or not it could translate it, so position in them is the order of adding. Matching then reads a
 * span's tests from left to right, stepping over the arguments of :not and :is as a block. The
 * steps charged are counted as the general matcher counts them, which is why the arithmetic here
 * must change together with the matcher's.
 */
#include "css/walk/one_compound_rules.h"

#include "css/syntax/text.h"

namespace tavnor::css {

// Translates a test that needs nothing but a name or no name at all. On false, neither `test` nor
// names_ has been touched; on true, the name may have been appended, so a caller that drops the
// test must also cut names_ back.
bool OneCompoundRules::plain(const Simple& simple, Test& test) {
    auto named = [&](Test::Kind kind, FeatureKind feature, const std::string& text) {
        // The name is kept as offset and length, since names_ moves its storage as it grows. The
        // offset is taken before the append below.
        test = Test{kind, 0, feature_hash(feature, text), static_cast<std::uint32_t>(names_.size()),
                    static_cast<std::uint32_t>(text.size())};
        names_.append(text);
    };
    if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
        named(Test::Kind::Type, FeatureKind::Type, type->name);
    } else if (std::holds_alternative<Simple::Universal>(simple.value)) {
        test = Test{Test::Kind::Universal};
    } else if (const auto* id = std::get_if<Simple::Id>(&simple.value)) {
        named(Test::Kind::Id, FeatureKind::Id, id->name);
    } else if (const auto* c = std::get_if<Simple::Class>(&simple.value)) {
        named(Test::Kind::Class, FeatureKind::Class, c->name);
    } else {
        return false;
    }
    return true;
}

void OneCompoundRules::add(const Selector& selector) {
    auto not_answered = [&] {
        spans_.push_back(Span{});
        anchored_.push_back(Fixed{});
        unanchored_.push_back(Fixed{});
    };
    // Most of a sheet's selectors have several compounds: nothing to take back.
    if (selector.compounds.size() != 1) return not_answered();
    Span span;
    span.first = static_cast<std::uint32_t>(tests_.size());
    const std::size_t kept = tests_.size();
    const std::size_t kept_names = names_.size();
    // Drops what this selector already added to tests_ and names_, then records it as not
    // answered, so a selector refused halfway leaves no stray tests.
    auto give_up = [&] {
        tests_.resize(kept);
        names_.resize(kept_names);
        not_answered();
    };
    const Compound& compound = selector.compounds[0];
    // As the matcher: the call, then a step per test; an argument costs its own
    // call and a step per test of it.
    std::uint64_t most_steps = 1;
    for (const Simple& simple : compound) {
        ++most_steps;
        Test test{Test::Kind::Universal};
        if (plain(simple, test)) {
            tests_.push_back(test);
            continue;
        }
        if (std::holds_alternative<Simple::Attribute>(simple.value)) {
            Test attribute{Test::Kind::Attribute};
            // Here name_at is the place in the compound, not an offset into names_:
            // attribute_test_holds goes back to the selector for the attribute's details.
            attribute.name_at = static_cast<std::uint32_t>(&simple - compound.data());
            const std::string& name = std::get<Simple::Attribute>(simple.value).name;
            attribute.of_id_or_class = name == "id" || name == "class";
            tests_.push_back(attribute);
            continue;
        }
        const auto& pseudo = std::get<Simple::Pseudo>(simple.value);
        const PseudoClass::Value& p = pseudo.pseudo.value;
        if (std::holds_alternative<PseudoClass::Root>(p)) {
            tests_.push_back(Test{Test::Kind::Root});
            continue;
        }
        const std::vector<Selector>* arguments = nullptr;
        Test head{Test::Kind::Is};  // :where is matched alike; only specificity differs
        if (const auto* n = std::get_if<PseudoClass::Not>(&p)) {
            head.kind = Test::Kind::Not;
            arguments = &n->selectors;
        } else if (const auto* i = std::get_if<PseudoClass::Is>(&p)) {
            arguments = &i->selectors;
        } else if (const auto* w = std::get_if<PseudoClass::Where>(&p)) {
            arguments = &w->selectors;
        } else {
            return give_up();  // structural and state pseudo-classes
        }
        // A list such as `:is(.a, .b)` or an argument with a combinator is refused: a head can be
        // followed by the tests of one compound only.
        if (arguments->size() != 1 || (*arguments)[0].compounds.size() != 1) return give_up();
        const Compound& argument = (*arguments)[0].compounds[0];
        // `nested` has eight bits, and a cut-off count would make the walks over tests_ land
        // inside the argument.
        if (argument.size() > 255) return give_up();
        head.nested = static_cast<std::uint8_t>(argument.size());
        tests_.push_back(head);
        for (const Simple& nested : argument) {
            Test test{Test::Kind::Universal};
            if (!plain(nested, test)) return give_up();
            tests_.push_back(test);
        }
        // For `a:not(.x)` the sum is 5: the call, `a`, `:not`, the argument's call and `.x`.
        most_steps += 1 + argument.size();
    }
    span.count = static_cast<std::uint32_t>(compound.size());
    span.most_steps = static_cast<std::uint32_t>(most_steps);
    // The test Selector::anchor names: the first id, else class, else type.
    span.anchor = none;
    for (Test::Kind kind : {Test::Kind::Id, Test::Kind::Class, Test::Kind::Type}) {
        // `place` counts the compound's own simple selectors while `t` moves through tests_, where
        // arguments take room too. In `:not(.x).b` the anchor is place 1, `.b`; the `.x` inside
        // the argument is never considered.
        std::uint32_t place = 0;
        for (std::uint32_t t = span.first; t < tests_.size() && span.anchor == none; ++place) {
            if (tests_[t].kind == kind) span.anchor = place;
            t += 1 + ((tests_[t].kind == Test::Kind::Not || tests_[t].kind == Test::Kind::Is)
                          ? tests_[t].nested
                          : 0);
        }
        if (span.anchor != none) break;
    }
    // The quick forms: the last place's test, when it is the only one to run.
    std::uint32_t last = span.first;
    for (std::uint32_t place = 0; place + 1 < span.count; ++place) {
        last += 1 + ((tests_[last].kind == Test::Kind::Not || tests_[last].kind == Test::Kind::Is)
                         ? tests_[last].nested
                         : 0);
    }
    const Test& final_test = tests_[last];
    const bool one_argument_test =
        (final_test.kind != Test::Kind::Not && final_test.kind != Test::Kind::Is) ||
        final_test.nested == 1;
    if (one_argument_test && span.count == 1) span.quick_alone = last;
    // `.a.b` qualifies, leaving `.b` to test once `.a` is known to hold. `p.a` does not: its
    // anchor is the class, at place 1, so the last place is the anchor itself.
    if (one_argument_test && span.count == 2 && span.anchor == 0) span.quick_anchored = last;
    spans_.push_back(span);
    // match()'s steps: the anchor alone, held, is the call and its place; a quick
    // form is charged most_steps, as the caller checks it can give.
    auto fixed = [&](std::uint32_t quick) {
        Fixed way;
        if (quick != none) {
            const Test& t = tests_[quick];
            way.form = t.kind == Test::Kind::Not  ? Fixed::Form::NotTest
                       : t.kind == Test::Kind::Is ? Fixed::Form::IsTest
                                                  : Fixed::Form::Test;
            // For :not and :is the form already tells how to read the answer, so `test` points
            // past the head at the argument's only test.
            way.test = way.form == Fixed::Form::Test ? quick : quick + 1;
        }
        // The caller compares the steps with what it has left rather than with its
        // budget, the lesser of that and match_budget: the same while they are under it.
        static_assert(0xFFFF < match_budget);
        if (span.most_steps > 0xFFFF) way.form = Fixed::Form::None;
        way.steps = static_cast<std::uint16_t>(span.most_steps);
        return way;
    };
    Fixed anchored = fixed(span.quick_anchored);
    if (span.count == 1 && span.anchor == 0) {
        anchored.form = Fixed::Form::Always;
    }
    anchored_.push_back(anchored);
    unanchored_.push_back(fixed(span.quick_alone));
}

// Runs the places in order and stops at the first that fails, so `steps` grows only by what was
// tried. An anchor known to hold is still charged its step. No budget is looked at here;
// most_steps bounds what one call can add.
bool OneCompoundRules::match_places(const Span& span, const Selector& selector,
                                    const StackMatcher::Top& top, bool anchor_holds,
                                    std::uint64_t& steps) const {
    ++steps;  // the call
    const Test* test = tests_.data() + span.first;
    for (std::uint32_t place = 0; place < span.count; ++place) {
        ++steps;
        const Test& t = *test;
        // Relies on `nested` being 0 for every kind but Not and Is.
        test += 1 + t.nested;
        if (anchor_holds && place == span.anchor) continue;
        if (t.kind != Test::Kind::Not && t.kind != Test::Kind::Is) {
            if (!holds(t, selector, top)) return false;
            continue;
        }
        // The argument's call, then its tests until one fails.
        ++steps;
        bool all = true;
        for (const Test* n = &t + 1; n != test && all; ++n) {
            ++steps;
            all = holds(*n, selector, top);
        }
        // Is needs every argument test to hold, Not needs one to fail. For `:not(p.x)` on a `p`
        // without the class, `p` holds and `.x` fails, so `all` is false and the place holds.
        if (all != (t.kind == Test::Kind::Is)) return false;
    }
    return true;
}

// `compound` must be the one the test was made from, since name_at is an index into it.
bool OneCompoundRules::attribute_test_holds(const Test& test, const Compound& compound,
                                            const StackMatcher::Top& top) {
    return attribute_holds(std::get<Simple::Attribute>(compound[test.name_at].value), *top.element);
}

}  // namespace tavnor::css
