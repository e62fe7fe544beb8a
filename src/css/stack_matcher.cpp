#include "css/stack_matcher.h"

#include "css/text.h"

namespace tavnor::css {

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

void StackMatcher::pop() {
    classes_.resize(open_.back().first_class);
    open_.pop_back();
}

void StackMatcher::add_top_to(AncestorFilter& filter) const {
    const Open& top = open_.back();
    filter.add(top.type_hash);
    if (top.id_value != nullptr) filter.add(top.id_hash);
    for (std::uint32_t i = 0; i < top.class_count; ++i) filter.add(classes_[top.first_class + i].hash);
}

const StackMatcher::Compiled& StackMatcher::compiled(std::uint32_t rule, const Selector& selector) {
    if (rule >= compiled_.size()) compiled_.resize(rule + 1);
    Compiled& c = compiled_[rule];
    if (c.state != Compiled::State::Unknown) return c;
    c.state = Compiled::State::Document;
    for (Link link : selector.links) {
        if (link != Link::Descendant && link != Link::Child) return c;
    }
    const std::size_t compounds_before = compounds_.size();
    const std::size_t tests_before = tests_.size();
    for (const css::Compound& compound : selector.compounds) {
        compounds_.push_back(
            Compound{static_cast<std::uint32_t>(tests_.size()),
                                   static_cast<std::uint32_t>(compound.size())});
        for (const Simple& simple : compound) {
            if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
                tests_.push_back(
                    Test{Test::Kind::Type, feature_hash(FeatureKind::Type, type->name), type->name});
            } else if (std::holds_alternative<Simple::Universal>(simple.value)) {
                tests_.push_back(Test{Test::Kind::Universal, 0, {}});
            } else if (const auto* id = std::get_if<Simple::Id>(&simple.value)) {
                tests_.push_back(
                    Test{Test::Kind::Id, feature_hash(FeatureKind::Id, id->name), id->name});
            } else if (const auto* cls = std::get_if<Simple::Class>(&simple.value)) {
                tests_.push_back(
                    Test{Test::Kind::Class, feature_hash(FeatureKind::Class, cls->name), cls->name});
            } else {
                // Attributes and pseudo-classes need the document.
                compounds_.resize(compounds_before);
                tests_.resize(tests_before);
                return c;
            }
        }
    }
    c.state = Compiled::State::Stack;
    c.first_compound = static_cast<std::uint32_t>(compounds_before);
    return c;
}

bool StackMatcher::holds(const Test& test, const Open& at) const {
    // The hashes differ whenever the names do, so most tests end at them.
    switch (test.kind) {
        case Test::Kind::Type:
            return at.type_hash == test.hash &&
                   text::equals_ignoring_ascii_case(at.element->name, test.name);
        case Test::Kind::Universal:
            return true;
        case Test::Kind::Id:
            return at.id_value != nullptr && at.id_hash == test.hash && *at.id_value == test.name;
        case Test::Kind::Class:
            for (std::uint32_t i = 0; i < at.class_count; ++i) {
                const Class& c = classes_[at.first_class + i];
                if (c.hash == test.hash && c.name == test.name) return true;
            }
            return false;
    }
    return false;
}

namespace {

bool spend(std::uint64_t& budget) {
    if (budget == 0) return false;
    --budget;
    return true;
}

}  // namespace

// Matcher::match_found over the stack: the same tests in the same order, and a
// step for each test, each move to an ancestor and each call made there.
std::expected<bool, Error> StackMatcher::match_compound(const Selector& selector,
                                                        std::uint32_t first_compound,
                                                        std::size_t k, std::size_t at,
                                                        std::uint64_t& budget) const {
    const Compound& compound = compounds_[first_compound + k];
    const Open& element = open_[at];
    for (std::uint32_t i = 0; i < compound.test_count; ++i) {
        if (!spend(budget)) return std::unexpected(Error::MatchLimit);
        if (!holds(tests_[compound.first_test + i], element)) return false;
    }
    if (k == 0) return true;
    // With every ancestor open, the element below on the stack is the parent.
    switch (selector.links[k - 1]) {
        case Link::Child:
            if (at == 0) return false;
            if (!spend(budget) || !spend(budget)) return std::unexpected(Error::MatchLimit);
            return match_compound(selector, first_compound, k - 1, at - 1, budget);
        case Link::Descendant:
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
    const Open& top = open_.back();
    const Compiled& c = compiled(rule, selector);
    const std::size_t last = selector.compounds.size() - 1;
    if (c.state != Compiled::State::Stack || !top.ancestors_open) {
        return match_at(selector, last, document_, top.id, context_, budget);
    }
    if (!spend(budget)) return std::unexpected(Error::MatchLimit);  // the call
    return match_compound(selector, c.first_compound, last, open_.size() - 1, budget);
}

}  // namespace tavnor::css
