// StackMatcher: selector matching for a walk in document order that keeps the open
// elements on a stack with their type, id and classes already split and hashed.
// Selectors of types, ids, classes, attributes, :not/:is/:where of such selectors
// and descendant or child combinators (most of a page's rules) are matched against
// the stack without going back to the document or re-reading the id and class
// attributes; every other selector goes to match_at. The result and
// every step spent are exactly match_at's. Used by the Cascader.
// OPTIMIZATION: a walk in document order has every ancestor's features split and hashed
// once, where match_at re-reads the attributes of every ancestor for every rule.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/error.h"
#include "css/selectors/matching.h"
#include "css/selectors/selectors.h"
#include "css/walk/ancestor_filter.h"
#include "css/walk/match_walk.h"
#include "css/walk/search_memo.h"
#include "css/walk/sibling_index.h"
#include "css/walk/stack_rules.h"
#include "dom/document.h"

namespace tavnor::css {

class StackMatcher {
  public:
    StackMatcher(const dom::Document& document, const MatchContext& context)
        : document_(document), context_(context), latest_(held_buckets, none), walk_(document) {}

    // Opens an element whose element ancestors are exactly the open ones when
    // `ancestors_open` (the first open element is then one without an element
    // parent); otherwise the stack below it is not used for matching it.
    void push(dom::NodeId id, const dom::NodeKind::Element& e, bool ancestors_open);
    void pop();  // inline below: the walk pops an element for nearly every push
    std::size_t depth() const { return depth_; }
    // A class of an open element with its feature_hash.
    struct HashedName {
        std::uint32_t hash;
        std::string_view name;
    };
    // The top element's features as push() read and hashed them: its id attribute
    // (null without one), the id's hash, its classes in order and its type's hash.
    const std::string* top_id() const { return open_.back().id_value; }
    std::uint32_t top_id_hash() const { return open_.back().id_hash; }
    std::span<const HashedName> top_classes() const {
        return std::span<const HashedName>(classes_).subspan(open_.back().first_class,
                                                             open_.back().class_count);
    }
    std::uint32_t top_type_hash() const { return open_.back().type_hash; }
    std::string_view top_name() const { return open_.back().element->name; }
    const dom::NodeKind::Element& top_element() const { return *open_.back().element; }
    // Whether the top element has attributes other than id and class: most have
    // none, and then a test of any other attribute fails without a lookup.
    bool top_has_other_attributes() const { return open_.back().other_attributes; }
    // Whether the top element is the root: its parent is the document node.
    bool top_is_root() const { return open_.back().root; }
    // The top element's features above, copied out for a loop that tests many rules
    // against them: a copy the loop holds in registers is not read again after each
    // store the loop makes.
    struct Top {
        const dom::NodeKind::Element* element;
        const std::string* id;  // null without an id attribute
        const HashedName* classes;
        std::uint32_t class_count;
        std::uint32_t type_hash;
        std::uint32_t id_hash;
        bool root;
        bool other_attributes;
    };
    Top top() const {
        const Open& open = open_.back();
        return Top{open.element,     open.id_value,        classes_.data() + open.first_class,
                   open.class_count, open.type_hash,       open.id_hash,
                   open.root,        open.other_attributes};
    }

    // Adds the top element's id, classes and type to an ancestor filter, as
    // AncestorFilter::add_element would. Inline: the walk calls it after every push.
    void add_top_to(AncestorFilter& filter) const {
        const Open& top = open_.back();
        filter.add(top.type_hash);
        if (top.id_value != nullptr) filter.add(top.id_hash);
        for (std::uint32_t i = 0; i < top.class_count; ++i) {
            filter.add(classes_[top.first_class + i].hash);
        }
    }

    // Whether `selector` matches the top element: match_at's result, with exactly
    // the steps match_at would take from `budget`. `rule` numbers the selector in
    // `rules`, its compiled form; a rule never compiled there is left to match_at.
    // A walk keeps to one `rules`: the searches it remembers are numbered by them.
    // With `anchor_holds`, the caller found the rule under one of the top element's
    // own features (its id, a class, its type), so the test of the last compound
    // that Selector::anchor names holds: it is charged its step but not run.
    std::expected<bool, Error> match(const StackRules& rules, std::uint32_t rule,
                                     const Selector& selector, std::uint64_t& budget,
                                     bool anchor_holds = false);

  private:
    using Test = StackRules::Test;
    using Nested = StackRules::Nested;
    using Compound = StackRules::Compound;
    using Compiled = StackRules::Compiled;
    struct Open {
        dom::NodeId id;
        const dom::NodeKind::Element* element;
        std::uint32_t type_hash;
        std::uint32_t id_hash;
        const std::string* id_value;  // null without an id attribute
        std::uint32_t first_class;    // in classes_
        std::uint32_t class_count;
        std::uint32_t first_held = 0;  // in held_
        bool ancestors_open;
        std::uint32_t serial = 0;  // numbers every push, for the search memo
        bool root = false;         // its parent is the document node
        bool other_attributes = false;
    };

    // match() for every rule but the commonest form, which it answers itself.
    std::expected<bool, Error> match_walk(const StackRules& rules, const Compiled* compiled,
                                          const Selector& selector, std::uint64_t& budget,
                                          bool anchor_holds);
    std::expected<bool, Error> holds(const Test& test, std::size_t at, std::uint64_t& budget) const;
    // holds() for a type, universal, id or class test, which spends nothing.
    bool holds_plain(const Test& test, std::size_t at) const;
    // holds() for the tests that look at more than the element's name, id and
    // classes.
    std::expected<bool, Error> holds_other(const Test& test, std::size_t at,
                                           std::uint64_t& budget) const;
    // The tests of a compound after its first at open element `at`, as
    // match_compound takes them.
    std::expected<bool, Error> holds_rest(const Compound& compound, std::size_t at,
                                          std::uint64_t& budget) const;
    // Whether `element` is at a place among its siblings that `nth` names, as
    // match_at tells, charged the sibling steps match_at charges.
    std::expected<bool, Error> nth_holds(const PseudoClass::Nth& nth, const Open& element,
                                         std::uint64_t& budget) const;
    // Whether the element's parent is the document node, as match_at tells.
    bool parent_is_document(dom::NodeId id) const;
    static bool has_feature(Test::Kind kind);
    static bool charge(std::uint64_t steps, std::uint64_t& budget);
    // The descendant walk for a compound that starts with a type, id or class test.
    std::expected<bool, Error> search_holders(const Selector& selector,
                                              std::uint32_t first_compound, std::size_t k,
                                              std::size_t at, std::uint64_t& budget) const;
    // The ancestors of open element `at` searched for compound k - 1 and what lies
    // beyond it: a descendant combinator left of compound k.
    // The search of search_ancestors, its answer and steps remembered for the
    // element below `at`, or taken from there.
    std::expected<bool, Error> search_remembered(const Selector& selector,
                                                 std::uint32_t first_compound, std::size_t k,
                                                 std::size_t at, std::uint64_t& budget) const;
    // search_remembered after the memo had nothing: the search, then remembered.
    std::expected<bool, Error> search_and_remember(const Selector& selector,
                                                   std::uint32_t first_compound, std::size_t k,
                                                   std::size_t at, std::uint64_t& budget) const;
    std::expected<bool, Error> search_ancestors(const Selector& selector,
                                                std::uint32_t first_compound, std::size_t k,
                                                std::size_t at, std::uint64_t& budget) const;
    // Compound k at open element `at`: its tests (match_compound), then the
    // combinator to its left and what lies beyond (match_links).
    std::expected<bool, Error> match_links(const Selector& selector, std::uint32_t first_compound,
                                           std::size_t k, std::size_t at,
                                           std::uint64_t& budget) const;
    std::expected<bool, Error> match_compound(const Selector& selector,
                                              std::uint32_t first_compound, std::size_t k,
                                              std::size_t at, std::uint64_t& budget) const;

    const dom::Document& document_;
    const MatchContext& context_;
    std::vector<Open> open_;
    std::vector<HashedName> classes_;
    // The sizes of open_, classes_ and held_, kept as counts: a list's size is a
    // division by its element's size, which push and match would take every time.
    std::uint32_t depth_ = 0;
    std::uint32_t class_total_ = 0;
    std::uint32_t held_count_ = 0;
    // The compiled forms of the rules of the match() being answered.
    const StackRules* rules_ = nullptr;
    // Every feature (type, id, class) of the open elements, chained per bucket of
    // its hash from the nearest element to the farthest: latest_ holds the nearest
    // of each bucket. Popping an element restores the buckets its features took.
    struct Held {
        std::uint32_t hash;
        std::uint32_t position;  // in open_
        std::uint32_t previous;  // the next farther in the bucket, or none
    };
    static constexpr std::size_t held_buckets = 1024;
    static constexpr std::uint32_t none = 0xFFFFFFFF;
    std::vector<Held> held_;
    std::vector<std::uint32_t> latest_;
    // Makes a feature of open element `at` the nearest of its bucket, as held_'s
    // entry `held`, and counts it.
    void hold_feature(std::uint32_t hash, std::uint32_t at, std::uint32_t& held) {
        std::uint32_t& latest = latest_[hash & (held_buckets - 1)];
        held_.push_back(Held{hash, at, latest});
        latest = held++;
    }
    std::uint32_t pushed_ = 0;
    // Remembered while matching, which the const search functions do; never changes
    // an answer or a step.
    mutable SearchMemo searches_;
    // The places of siblings, for the :nth- tests here and for match_at, and the
    // searches match_at remembers; filled as they are asked, which never changes an
    // answer or a step.
    mutable MatchWalk walk_;
    // The place the last :nth- test read, for the next test of the same element (a
    // compound may hold hundreds).
    mutable dom::NodeId placed_{};
    mutable bool placed_any_ = false;  // whether placed_ names an element yet
    mutable unsigned placed_needs_ = 0;
    mutable bool placed_found_ = false;
    mutable SiblingIndex::Place place_{};
};

inline void StackMatcher::pop() {
    // Copied out: the chains' numbers stored below could otherwise be them.
    const std::uint32_t first_held = open_.back().first_held;
    const std::uint32_t first_class = open_.back().first_class;
    for (std::uint32_t i = held_count_; i-- > first_held;) {
        latest_[held_[i].hash & (held_buckets - 1)] = held_[i].previous;
    }
    held_.erase(held_.begin() + first_held, held_.end());
    classes_.erase(classes_.begin() + first_class, classes_.end());
    open_.pop_back();
    held_count_ = first_held;
    class_total_ = first_class;
    --depth_;
}

}  // namespace tavnor::css
