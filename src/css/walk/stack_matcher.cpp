#include "css/walk/stack_matcher.h"

#include "base/compiler.h"
#include "css/reuse/short_text_hash.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// text::is_ascii_space with the usual answer first: class names are made of bytes
// above the space, so most bytes of a class attribute leave after one compare.
bool is_class_separator(char c) {
    return static_cast<unsigned char>(c) <= ' ' && text::is_ascii_space(c);
}

// feature_hash's starting value for a class, for the split below that hashes as it
// reads; a table test holds the two to the same hashes.
constexpr std::uint32_t class_hash_seed =
    2166136261u ^ (static_cast<std::uint32_t>(FeatureKind::Class) * 0x9E3779B9u);

}  // namespace

void StackMatcher::push(dom::NodeId id, const dom::NodeKind::Element& e, bool ancestors_open) {
    // The id and class attributes in one pass: elements have few attributes, and
    // their names are unique. Compared as views, which compare lengths first and the
    // few bytes inline.
    const std::string* id_value = nullptr;
    const std::string* class_value = nullptr;
    for (const dom::Attribute& attribute : e.attributes) {
        const std::string_view name = attribute.name;
        if (name == std::string_view("id")) {
            id_value = &attribute.value;
        } else if (name == std::string_view("class")) {
            class_value = &attribute.value;
        }
    }
    // The open element below is the parent of one whose ancestors are open: an
    // element, so this one is not the root. Only the others ask the document.
    const bool root = !(ancestors_open && depth_ != 0) && parent_is_document(id);
    const std::uint32_t at = depth_;
    const std::uint32_t first_held = held_count_;
    const std::uint32_t first_class = class_total_;
    // Every feature joins its bucket's chain as it is read, type, id, then classes.
    const std::uint32_t type_hash = feature_hash(FeatureKind::Type, e.name);
    std::uint32_t id_hash = 0;
    std::uint32_t class_count = 0;
    // Counted here and stored once: stores into the lists could otherwise be to
    // the members, which the loop would then read again.
    std::uint32_t held = first_held;
    hold_feature(type_hash, at, held);
    if (id_value != nullptr) {
        id_hash = feature_hash(FeatureKind::Id, *id_value);
        hold_feature(id_hash, at, held);
    }
    if (class_value != nullptr) {
        // Split as the matcher's class test and the ancestor filter split.
        const char* from = class_value->data();
        const char* const end = from + class_value->size();
        while (from != end) {
            if (is_class_separator(*from)) {
                ++from;
                continue;
            }
            // Hashed as the split reads it, with feature_hash's steps for a class:
            // one pass over the bytes instead of a second loop to hash the word.
            const char* word_end = from;
            std::uint32_t fnv = class_hash_seed;
            do {
                fnv = (fnv ^ static_cast<unsigned char>(*word_end)) * 16777619u;
                ++word_end;
            } while (word_end != end && !is_class_separator(*word_end));
            const std::string_view word(from, static_cast<std::size_t>(word_end - from));
            const std::uint32_t hash = fnv ^ (fnv >> 15);
            classes_.push_back(HashedName{hash, word});
            hold_feature(hash, at, held);
            ++class_count;
            from = word_end;
        }
    }
    // Written whole, once: value-initialising the record and then filling it in
    // stored most of it twice.
    open_.emplace_back(
        id, &e, type_hash, id_hash, id_value, first_class, class_count, first_held, ancestors_open,
        pushed_++, root,
        e.attributes.size() > (id_value != nullptr ? 1u : 0u) + (class_value != nullptr ? 1u : 0u));
    depth_ = at + 1;
    held_count_ = held;
    class_total_ = first_class + class_count;
}

namespace {

bool spend(std::uint64_t& budget) {
    if (budget == 0) return false;
    --budget;
    return true;
}

}  // namespace

// The name, id and class tests that most selectors are made of, and the universal
// one: none of them spends steps of its own. Inline in every walk.
TAVNOR_ALWAYS_INLINE inline bool StackMatcher::holds_plain(const Test& test, std::size_t at) const {
    const Open& element = open_[at];
    // The hashes differ whenever the names do, so most tests end at them.
    switch (test.kind) {
        case Test::Kind::Type:
            // Names are nearly always written in one case on both sides: the same
            // bytes, compared by words, answer most tests without folding each byte.
            return element.type_hash == test.hash &&
                   (same_short_text(element.element->name, test.name) ||
                    text::equals_ignoring_ascii_case(element.element->name, test.name));
        case Test::Kind::Id:
            return element.id_value != nullptr && element.id_hash == test.hash &&
                   same_short_text(*element.id_value, test.name);
        case Test::Kind::Class:
            for (std::uint32_t i = 0; i < element.class_count; ++i) {
                const HashedName& c = classes_[element.first_class + i];
                if (c.hash == test.hash && same_short_text(c.name, test.name)) return true;
            }
            return false;
        case Test::Kind::Universal:
            return true;
        case Test::Kind::Attribute:
        case Test::Kind::Not:
        case Test::Kind::Is:
        case Test::Kind::Root:
        case Test::Kind::Nth:
            break;  // never asked here: holds() sends them to holds_other
    }
    return false;
}

inline std::expected<bool, Error> StackMatcher::holds(const Test& test, std::size_t at,
                                                      std::uint64_t& budget) const {
    switch (test.kind) {
        case Test::Kind::Type:
        case Test::Kind::Universal:
        case Test::Kind::Id:
        case Test::Kind::Class:
            return holds_plain(test, at);
        case Test::Kind::Attribute:
        case Test::Kind::Not:
        case Test::Kind::Is:
        case Test::Kind::Root:
        case Test::Kind::Nth:
            break;
    }
    return holds_other(test, at, budget);
}

std::expected<bool, Error> StackMatcher::holds_other(const Test& test, std::size_t at,
                                                     std::uint64_t& budget) const {
    const Open& element = open_[at];
    switch (test.kind) {
        case Test::Kind::Attribute:
            return attribute_holds(*test.attribute, *element.element);
        case Test::Kind::Root:
            return element.root;
        case Test::Kind::Nth:
            return nth_holds(*test.nth, element, budget);
        case Test::Kind::Not:
        case Test::Kind::Is: {
            // Each argument from its own last compound, its call paid as match() pays.
            bool any = false;
            for (std::uint32_t i = 0; i < test.nested_count && !any; ++i) {
                const Nested& nested = rules_->nested_[test.first_nested + i];
                if (!spend(budget)) return std::unexpected(Error::MatchLimit);
                if (nested.selector->compounds.size() > 1) {
                    auto found = match_compound(*nested.selector, nested.first_compound,
                                                nested.selector->compounds.size() - 1, at, budget);
                    if (!found) return found;
                    any = *found;
                    continue;
                }
                // match_compound of a one-compound argument (most of them), in place.
                const Compound& compound = rules_->compounds_[nested.first_compound];
                any = true;
                for (std::uint32_t t = 0; t < compound.test_count && any; ++t) {
                    if (!spend(budget)) return std::unexpected(Error::MatchLimit);
                    auto held = holds(rules_->tests_[compound.first_test + t], at, budget);
                    if (!held) return held;
                    any = *held;
                }
            }
            return test.kind == Test::Kind::Not ? !any : any;
        }
        case Test::Kind::Type:
        case Test::Kind::Universal:
        case Test::Kind::Id:
        case Test::Kind::Class:
            break;  // answered by holds()
    }
    return false;
}

std::expected<bool, Error> StackMatcher::nth_holds(const PseudoClass::Nth& nth, const Open& element,
                                                   std::uint64_t& budget) const {
    // match_at's count: the element's place among its parent's element children
    // (of its own name, for the of-type forms), from the end for the last forms,
    // and none for an element without a parent; a step for each element sibling
    // the count passes.
    const unsigned needs = nth_needs(nth);
    if (!(placed_any_ && placed_ == element.id && (needs & ~placed_needs_) == 0)) {
        const dom::Node* node = document_.find(element.id);
        placed_any_ = true;
        placed_ = element.id;
        placed_needs_ = needs;
        placed_found_ = node != nullptr && walk_.siblings.find(element.id, *node, place_, needs);
    }
    if (!placed_found_) return false;
    if (!charge(nth_steps(place_, nth.from_end), budget)) return std::unexpected(Error::MatchLimit);
    return nth_matches(nth, nth_position(place_, nth));
}

bool StackMatcher::parent_is_document(dom::NodeId id) const {
    const dom::Node* node = document_.find(id);
    if (node == nullptr || !node->parent) return false;
    const dom::NodeKind* kind = document_.kind(*node->parent);
    return kind != nullptr && kind->is_document();
}

bool StackMatcher::has_feature(Test::Kind kind) {
    return kind == Test::Kind::Type || kind == Test::Kind::Id || kind == Test::Kind::Class;
}

bool StackMatcher::charge(std::uint64_t steps, std::uint64_t& budget) {
    if (budget < steps) {
        budget = 0;
        return false;
    }
    budget -= steps;
    return true;
}

// The descendant walk from `at` up to the root when compound k - 1 starts with a
// type, id or class test: every ancestor on the way costs the move, the call and
// that test, three steps, and only those with the feature go further. They are
// found in the feature's list of holders instead of by testing each ancestor, and
// the steps of the ancestors passed over are charged at once. A walk that would
// run out of budget part way through such a stretch runs out in it either way,
// with nothing left, so charging the stretch whole is exact. At a holder, the
// compound's other tests follow step by step, as match_compound takes them.
std::expected<bool, Error> StackMatcher::search_holders(const Selector& selector,
                                                        std::uint32_t first_compound, std::size_t k,
                                                        std::size_t at,
                                                        std::uint64_t& budget) const {
    constexpr std::uint64_t per_ancestor = 3;
    const Compound& compound = rules_->compounds_[first_compound + k - 1];
    const Test& test = rules_->tests_[compound.first_test];
    std::size_t from = at;  // the ancestors below `from` are still to walk
    // Holders of features in one bucket, nearest first.
    for (std::uint32_t r = latest_[test.hash & (held_buckets - 1)]; r != none;
         r = held_[r].previous) {
        if (held_[r].hash != test.hash) continue;
        const std::size_t p = held_[r].position;
        // At or above `from`: the element itself, or a holder already taken again
        // (a class written twice).
        if (p >= from) continue;
        if (!holds_plain(test, p)) continue;  // the same hash may be another name
        if (!charge(per_ancestor * (from - p), budget)) return std::unexpected(Error::MatchLimit);
        from = p;
        if (compound.test_count > 1) {
            auto rest = holds_rest(compound, p, budget);
            if (!rest) return rest;
            if (!*rest) continue;
        }
        if (k - 1 == 0) return true;
        auto found = match_links(selector, first_compound, k - 1, p, budget);
        if (!found || *found) return found;
    }
    if (!charge(per_ancestor * from, budget)) return std::unexpected(Error::MatchLimit);
    return false;
}

std::expected<bool, Error> StackMatcher::holds_rest(const Compound& compound, std::size_t at,
                                                    std::uint64_t& budget) const {
    for (std::uint32_t i = 1; i < compound.test_count; ++i) {
        if (!spend(budget)) return std::unexpected(Error::MatchLimit);
        auto held = holds(rules_->tests_[compound.first_test + i], at, budget);
        if (!held || !*held) return held;
    }
    return true;
}

// Matcher::match_found over the stack: the same tests in the same order, and a
// step for each test, each move to an ancestor and each call made there.
std::expected<bool, Error> StackMatcher::match_compound(const Selector& selector,
                                                        std::uint32_t first_compound, std::size_t k,
                                                        std::size_t at,
                                                        std::uint64_t& budget) const {
    const Compound& compound = rules_->compounds_[first_compound + k];
    for (std::uint32_t i = 0; i < compound.test_count; ++i) {
        if (!spend(budget)) return std::unexpected(Error::MatchLimit);
        auto held = holds(rules_->tests_[compound.first_test + i], at, budget);
        if (!held || !*held) return held;
    }
    if (k == 0) return true;
    return match_links(selector, first_compound, k, at, budget);
}

// The combinator left of compound k at open element `at`, and what lies beyond.
std::expected<bool, Error> StackMatcher::match_links(const Selector& selector,
                                                     std::uint32_t first_compound, std::size_t k,
                                                     std::size_t at, std::uint64_t& budget) const {
    // With every ancestor open, the element below on the stack is the parent.
    switch (selector.links[k - 1]) {
        case Link::Child:
            if (at == 0) return false;
            if (!spend(budget) || !spend(budget)) return std::unexpected(Error::MatchLimit);
            return match_compound(selector, first_compound, k - 1, at - 1, budget);
        case Link::Descendant:
            if (at == 0) return false;  // no ancestor: nothing to charge
            return search_remembered(selector, first_compound, k, at, budget);
        case Link::NextSibling:
        case Link::SubsequentSibling:
            break;  // never compiled
    }
    return false;
}

std::expected<bool, Error> StackMatcher::search_remembered(const Selector& selector,
                                                           std::uint32_t first_compound,
                                                           std::size_t k, std::size_t at,
                                                           std::uint64_t& budget) const {
    // The search depends only on the open elements below `at`, so its answer and
    // steps are remembered for the element right below. A budget too small for the
    // steps the search took would have run out in it.
    const std::uint32_t left_part = rules_->compounds_[first_compound + k].left_part;
    if (const SearchMemo::Outcome* known =
            searches_.find(left_part, static_cast<std::uint32_t>(at - 1), open_[at - 1].serial)) {
        if (!charge(known->steps, budget)) return std::unexpected(Error::MatchLimit);
        return known->found;
    }
    return search_and_remember(selector, first_compound, k, at, budget);
}

std::expected<bool, Error> StackMatcher::search_and_remember(const Selector& selector,
                                                             std::uint32_t first_compound,
                                                             std::size_t k, std::size_t at,
                                                             std::uint64_t& budget) const {
    const std::uint32_t left_part = rules_->compounds_[first_compound + k].left_part;
    const std::uint32_t serial = open_[at - 1].serial;
    const std::uint64_t before = budget;
    auto found = search_ancestors(selector, first_compound, k, at, budget);
    if (found && before - budget <= SearchMemo::max_steps) {
        searches_.add(left_part, static_cast<std::uint32_t>(at - 1), serial,
                      {static_cast<std::uint32_t>(before - budget), *found});
    }
    return found;
}

std::expected<bool, Error> StackMatcher::search_ancestors(const Selector& selector,
                                                          std::uint32_t first_compound,
                                                          std::size_t k, std::size_t at,
                                                          std::uint64_t& budget) const {
    const Compound& next = rules_->compounds_[first_compound + k - 1];
    if (next.test_count != 0 && has_feature(rules_->tests_[next.first_test].kind)) {
        return search_holders(selector, first_compound, k, at, budget);
    }
    for (std::size_t up = at; up-- > 0;) {
        if (!spend(budget) || !spend(budget)) return std::unexpected(Error::MatchLimit);
        auto found = match_compound(selector, first_compound, k - 1, up, budget);
        if (!found || *found) return found;
    }
    return false;
}

std::expected<bool, Error> StackMatcher::match(const StackRules& rules, std::uint32_t rule,
                                               const Selector& selector, std::uint64_t& budget,
                                               bool anchor_holds) {
    // The form most calls take first, with nothing else to keep: an anchored rule
    // whose last compound is the anchor alone after a descendant combinator. The
    // call and the anchor's test, which holds; then what the walk below would
    // reach through the last compound and its descendant combinator, which a
    // sibling asked before more often than not (search_remembered, with the memo
    // looked up here). Only a compiled rule can have the form.
    constexpr std::uint64_t call_and_anchor = 2;
    const Compiled* compiled = rules.find(rule);
    if (compiled != nullptr && anchor_holds && compiled->anchor_then_search) {
        const std::uint32_t at = depth_ - 1;
        if (open_[at].ancestors_open && at > 0 && budget >= call_and_anchor) {
            budget -= call_and_anchor;
            if (const SearchMemo::Outcome* known =
                    searches_.find(compiled->last_left_part, at - 1, open_[at - 1].serial)) {
                if (!charge(known->steps, budget)) return std::unexpected(Error::MatchLimit);
                return known->found;
            }
            rules_ = &rules;  // the searches read the compiled forms through it
            return search_and_remember(selector, compiled->first_compound, compiled->last, at,
                                       budget);
        }
    }
    return match_walk(rules, compiled, selector, budget, anchor_holds);
}

// Out of line, so that the form above is answered without the registers the
// walks need being saved and restored around it.
TAVNOR_NOINLINE std::expected<bool, Error> StackMatcher::match_walk(const StackRules& rules,
                                                                    const Compiled* compiled,
                                                                    const Selector& selector,
                                                                    std::uint64_t& budget,
                                                                    bool anchor_holds) {
    const Open& top = open_[depth_ - 1];
    if (compiled == nullptr || compiled->state != Compiled::State::Stack || !top.ancestors_open) {
        return match_at(selector, selector.compounds.size() - 1, document_, top.id, context_,
                        budget, walk_);
    }
    rules_ = &rules;
    const Compiled& c = *compiled;
    const std::size_t last = c.last;
    const std::size_t at = depth_ - 1;
    if (!spend(budget)) return std::unexpected(Error::MatchLimit);  // the call
    if (!anchor_holds || c.anchor_test == none) {
        return match_compound(selector, c.first_compound, last, at, budget);
    }
    // match_compound for the last compound, without running the anchor's test.
    const Compound& compound = rules_->compounds_[c.first_compound + last];
    for (std::uint32_t i = 0; i < compound.test_count; ++i) {
        if (!spend(budget)) return std::unexpected(Error::MatchLimit);
        if (i == c.anchor_test) continue;
        auto held = holds(rules_->tests_[compound.first_test + i], at, budget);
        if (!held || !*held) return held;
    }
    if (last == 0) return true;
    return match_links(selector, c.first_compound, last, at, budget);
}

}  // namespace tavnor::css
