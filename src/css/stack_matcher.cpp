/*
 * Matches selectors against the chain of open elements held on a stack, so that a move to an
 * ancestor is an index step instead of a document lookup. push() and pop() must follow the walk as
 * it enters and leaves elements. match() compiles a rule's selector at its first use into flat
 * tables of compounds, tests and nested arguments; match_compound() and holds() then call each
 * other over them, sharing one step budget. Selectors with sibling links or pseudo-classes other
 * than :not, :is and :where go to match_at() on the document instead.
 */
#include "css/stack_matcher.h"

#include "css/text.h"

namespace tavnor::css {

// The entry keeps pointers to the element and its id value, so both must stay in place until the
// matching pop(). Hashes are worked out once here and reused by every test against this element.
void StackMatcher::push(dom::NodeId id, const dom::NodeKind::Element& e, bool ancestors_open) {
    Open open{id,
              &e,
              feature_hash(FeatureKind::Type, e.name),
              0,
              e.attributes.find("id"),
              static_cast<std::uint32_t>(classes_.size()),
              0,
              ancestors_open};
    if (open.id_value != nullptr) open.id_hash = feature_hash(FeatureKind::Id, *open.id_value);
    if (const std::string* list = e.attributes.find("class")) {
        // Split as the matcher's class test and the ancestor filter split.
        const std::string_view words = *list;
        std::size_t at = 0;
        while (at < words.size()) {
            while (at < words.size() && text::is_ascii_space(words[at])) ++at;
            std::size_t end = at;
            while (end < words.size() && !text::is_ascii_space(words[end])) ++end;
            if (end > at) {
                const std::string_view word = words.substr(at, end - at);
                classes_.push_back(Class{feature_hash(FeatureKind::Class, word), word});
                ++open.class_count;
            }
            at = end;
        }
    }
    open_.push_back(open);
}

// The top element's classes are the tail of classes_, so cutting back to first_class removes
// exactly those. Elements must leave in reverse order of entry, and the stack must not be empty.
void StackMatcher::pop() {
    classes_.resize(open_.back().first_class);
    open_.pop_back();
}

// Feeds the hashes that push() stored, so the filter sees the same type, id and class words that
// holds() compares.
void StackMatcher::add_top_to(AncestorFilter& filter) const {
    const Open& top = open_.back();
    filter.add(top.type_hash);
    if (top.id_value != nullptr) filter.add(top.id_hash);
    for (std::uint32_t i = 0; i < top.class_count; ++i) filter.add(classes_[top.first_class + i].hash);
}

// The result is cached by rule number alone: a number must always come with the same selector,
// which must stay in place because the compiled form points into it. A failure is cached too and
// not tried again. The returned reference lasts until a higher rule number grows compiled_.
const StackMatcher::Compiled& StackMatcher::compiled(std::uint32_t rule, const Selector& selector) {
    if (rule >= compiled_.size()) compiled_.resize(rule + 1);
    Compiled& c = compiled_[rule];
    if (c.state != Compiled::State::Unknown) return c;
    // A selector that cannot be compiled leaves unused entries behind: harmless.
    c.state = compile(selector, c.first_compound) ? Compiled::State::Stack
                                                  : Compiled::State::Document;
    return c;
}

// Appends to the shared tables and calls itself for the arguments of :not, :is and :where; one
// sibling link or unsupported pseudo-class at any depth fails the whole rule. From empty tables,
// `a:is(.x, .y b)` puts its own compound at 0 and its tests at 0 and 1, then .x takes compound 1
// and test 2, and `.y b` takes compounds 2 and 3 with tests 3 and 4.
bool StackMatcher::compile(const Selector& selector, std::uint32_t& first_compound) {
    for (Link link : selector.links) {
        if (link != Link::Descendant && link != Link::Child) return false;
    }
    // A selector's compounds, and a compound's tests, are contiguous: their places
    // are taken before any argument selector adds its own.
    first_compound = static_cast<std::uint32_t>(compounds_.size());
    compounds_.resize(compounds_.size() + selector.compounds.size());
    for (std::size_t k = 0; k < selector.compounds.size(); ++k) {
        const css::Compound& compound = selector.compounds[k];
        const auto first_test = static_cast<std::uint32_t>(tests_.size());
        compounds_[first_compound + k] =
            Compound{first_test, static_cast<std::uint32_t>(compound.size())};
        tests_.resize(tests_.size() + compound.size(), Test{Test::Kind::Universal});
        for (std::size_t i = 0; i < compound.size(); ++i) {
            const Simple& simple = compound[i];
            // Built as a local and stored by index at the end, since a nested compile() can grow
            // tests_ and move its elements.
            Test test{Test::Kind::Universal};
            if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
                test = Test{Test::Kind::Type, feature_hash(FeatureKind::Type, type->name),
                            type->name};
            } else if (std::holds_alternative<Simple::Universal>(simple.value)) {
                test = Test{Test::Kind::Universal};
            } else if (const auto* id = std::get_if<Simple::Id>(&simple.value)) {
                test = Test{Test::Kind::Id, feature_hash(FeatureKind::Id, id->name), id->name};
            } else if (const auto* cls = std::get_if<Simple::Class>(&simple.value)) {
                test = Test{Test::Kind::Class, feature_hash(FeatureKind::Class, cls->name),
                            cls->name};
            } else if (const auto* attribute = std::get_if<Simple::Attribute>(&simple.value)) {
                test = Test{Test::Kind::Attribute};
                test.attribute = attribute;
            } else {
                const auto& pseudo = std::get<Simple::Pseudo>(simple.value).pseudo.value;
                const std::vector<Selector>* arguments = nullptr;
                if (const auto* p = std::get_if<PseudoClass::Not>(&pseudo)) {
                    test = Test{Test::Kind::Not};
                    arguments = &p->selectors;
                } else if (const auto* p = std::get_if<PseudoClass::Is>(&pseudo)) {
                    test = Test{Test::Kind::Is};
                    arguments = &p->selectors;
                } else if (const auto* p = std::get_if<PseudoClass::Where>(&pseudo)) {
                    test = Test{Test::Kind::Is};  // matched alike; only specificity differs
                    arguments = &p->selectors;
                } else {
                    return false;  // structural and state pseudo-classes need the document
                }
                test.first_nested = static_cast<std::uint32_t>(nested_.size());
                test.nested_count = static_cast<std::uint32_t>(arguments->size());
                nested_.resize(nested_.size() + arguments->size());
                for (std::size_t a = 0; a < arguments->size(); ++a) {
                    std::uint32_t nested_first = 0;
                    if (!compile((*arguments)[a], nested_first)) return false;
                    nested_[test.first_nested + a] = Nested{&(*arguments)[a], nested_first};
                }
            }
            tests_[first_test + i] = test;
        }
    }
    return true;
}

namespace {

bool spend(std::uint64_t& budget) {
    if (budget == 0) return false;
    --budget;
    return true;
}

}  // namespace

std::expected<bool, Error> StackMatcher::holds(const Test& test, std::size_t at,
                                               std::uint64_t& budget) const {
    const Open& element = open_[at];
    // The hashes differ whenever the names do, so most tests end at them.
    switch (test.kind) {
        case Test::Kind::Type:
            return element.type_hash == test.hash &&
                   text::equals_ignoring_ascii_case(element.element->name, test.name);
        case Test::Kind::Universal:
            return true;
        case Test::Kind::Id:
            return element.id_value != nullptr && element.id_hash == test.hash &&
                   *element.id_value == test.name;
        case Test::Kind::Class:
            for (std::uint32_t i = 0; i < element.class_count; ++i) {
                const Class& c = classes_[element.first_class + i];
                if (c.hash == test.hash && c.name == test.name) return true;
            }
            return false;
        case Test::Kind::Attribute:
            return attribute_holds(*test.attribute, *element.element);
        case Test::Kind::Not:
        case Test::Kind::Is: {
            // Each argument from its own last compound, its call paid as match() pays.
            bool any = false;
            // Stops at the first argument that matches, so the steps spent depend on argument
            // order. An empty list leaves `any` false: :is then fails and :not holds.
            for (std::uint32_t i = 0; i < test.nested_count && !any; ++i) {
                const Nested& nested = nested_[test.first_nested + i];
                if (!spend(budget)) return std::unexpected(Error::MatchLimit);
                auto found = match_compound(*nested.selector, nested.first_compound,
                                            nested.selector->compounds.size() - 1, at, budget);
                if (!found) return found;
                any = *found;
            }
            return test.kind == Test::Kind::Not ? !any : any;
        }
    }
    return false;
}

// Matcher::match_found over the stack: the same tests in the same order, and a
// step for each test, each move to an ancestor and each call made there.
std::expected<bool, Error> StackMatcher::match_compound(const Selector& selector,
                                                        std::uint32_t first_compound,
                                                        std::size_t k, std::size_t at,
                                                        std::uint64_t& budget) const {
    const Compound& compound = compounds_[first_compound + k];
    for (std::uint32_t i = 0; i < compound.test_count; ++i) {
        if (!spend(budget)) return std::unexpected(Error::MatchLimit);
        auto held = holds(tests_[compound.first_test + i], at, budget);
        if (!held || !*held) return held;
    }
    if (k == 0) return true;
    // With every ancestor open, the element below on the stack is the parent.
    switch (selector.links[k - 1]) {
        case Link::Child:
            if (at == 0) return false;
            // One step for the move to the parent and one for the call.
            if (!spend(budget) || !spend(budget)) return std::unexpected(Error::MatchLimit);
            return match_compound(selector, first_compound, k - 1, at - 1, budget);
        case Link::Descendant:
            // Tries ancestors nearest first, from at - 1 down to 0, and goes on past one whose own
            // links fail further up: for `.a > .b .c`, a nearer .b without an .a parent does not
            // hide a farther .b that has one. An error ends the search just as a match does.
            for (std::size_t up = at; up-- > 0;) {
                if (!spend(budget) || !spend(budget)) return std::unexpected(Error::MatchLimit);
                auto found = match_compound(selector, first_compound, k - 1, up, budget);
                if (!found || *found) return found;
            }
            return false;
        case Link::NextSibling:
        case Link::SubsequentSibling:
            break;  // never compiled
    }
    return false;
}

std::expected<bool, Error> StackMatcher::match(std::uint32_t rule, const Selector& selector,
                                               std::uint64_t& budget) {
    // Needs at least one open element and a selector with at least one compound: back() and the
    // subtraction below rely on both.
    const Open& top = open_.back();
    const Compiled& c = compiled(rule, selector);
    const std::size_t last = selector.compounds.size() - 1;
    // Without every ancestor on the stack, the entry below need not be the parent, so even a
    // compiled selector is then matched on the document.
    if (c.state != Compiled::State::Stack || !top.ancestors_open) {
        return match_at(selector, last, document_, top.id, context_, budget);
    }
    if (!spend(budget)) return std::unexpected(Error::MatchLimit);  // the call
    // Starts with the last compound on the top element. `p:not(.c)` against a p without classes
    // costs 5 steps: this call, the type test, the :not test, the argument's call and its class
    // test.
    return match_compound(selector, c.first_compound, last, open_.size() - 1, budget);
}

}  // namespace tavnor::css
