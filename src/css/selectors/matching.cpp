// Right-to-left selector matching. The order of tests and the budget accounting
// are part of the behaviour: every call, simple-selector test and step to an
// ancestor or sibling spends one unit, so that a hostile selector and tree (deep
// descendant chains, say) end with MatchLimit instead of running for minutes.
#include "css/selectors/matching.h"

#include <span>

#include "css/syntax/text.h"
#include "css/walk/sibling_index.h"

namespace tavnor::css {

namespace {

using dom::NodeId;
using Element = dom::NodeKind::Element;

// Control runs from match() through match_found() to test(), holds() and pseudo(), and comes back
// to match() for the arguments of :not(), :is() and :where(). The answer has three outcomes: true,
// false, or MatchLimit once the budget is gone. Each caller has to pass the error on before it
// reads the bool, since false means a finished test. The object holds references alone, so it must
// not outlive the document, context, budget and walk it was built from.
class Matcher {
  public:
    // The sibling index and the remembered searches belong to the walk, not to the matcher, so
    // matchers built one after another on the same walk share them.
    Matcher(const dom::Document& document, const MatchContext& context, std::uint64_t& budget,
            MatchWalk& walk)
        : document_(document),
          context_(context),
          budget_(budget),
          siblings_(walk.siblings),
          searches_(walk.searches) {}

    // Matches compounds k down to 0, with compound k at `element`. k must be a valid index into
    // the compounds: match_at() checks it, and any_matches() passes the last one. The unit is
    // spent before the lookup, so an id that names no element costs one too.
    std::expected<bool, Error> match(const Selector& selector, std::size_t k, NodeId element) {
        if (!spend()) return std::unexpected(Error::MatchLimit);
        const dom::Node* node = document_.find(element);
        const Element* e = node ? node->kind.element() : nullptr;
        if (e == nullptr) return false;
        return match_found(selector, k, element, *node, *e);
    }

  private:
    // The element's parent when that is an element, with its node.
    struct Found {
        NodeId id;
        const dom::Node* node;
        const Element* element;
    };
    // The top element's parent is the document node, which is not an element, so the ancestor
    // loops end there as they do at a node with no parent.
    std::optional<Found> element_parent(const dom::Node& node) const {
        if (!node.parent) return std::nullopt;
        const dom::Node* up = document_.find(*node.parent);
        const Element* e = up ? up->kind.element() : nullptr;
        if (e == nullptr) return std::nullopt;
        return Found{*node.parent, up, e};
    }

    // match() once the element's node is known; the call itself is already paid.
    std::expected<bool, Error> match_found(const Selector& selector, std::size_t k, NodeId element,
                                           const dom::Node& node, const Element& e) {
        // The tests run in written order and stop at the first that fails, so the order decides
        // how many units a mismatch costs: three simple selectors of which the second fails cost
        // two.
        for (const Simple& simple : selector.compounds[k]) {
            if (!spend()) return std::unexpected(Error::MatchLimit);
            auto holds = test(simple, element, node, e);
            // Running out inside a nested :not() or :nth-child() arrives here as an error and must
            // leave before `*holds` is read.
            if (!holds) return holds;
            if (!*holds) return false;
        }
        // links[k - 1] joins compounds k - 1 and k. In `main section > p`, k = 2 looks at
        // links[1], the child combinator, and k = 1 at links[0], the descendant one. Compound 0
        // has nothing to its left, so the whole selector has matched.
        if (k == 0) return true;

        switch (selector.links[k - 1]) {
            case Link::Child: {
                auto up = element_parent(node);
                if (!up) return false;
                // Two units: one for the step to the parent and one for the call. match_found() is
                // entered directly because the node is already at hand, so the unit match() would
                // spend is spent here.
                if (!spend()) return std::unexpected(Error::MatchLimit);
                if (!spend()) return std::unexpected(Error::MatchLimit);  // the call
                return match_found(selector, k - 1, up->id, *up->node, *up->element);
            }
            case Link::NextSibling: {
                SiblingIndex::Place place;
                // Only `place.at` is read, so the index is asked for nothing more. Place 0 means
                // no element sibling comes before this one.
                if (!siblings_.find(element, node, place, SiblingIndex::at_only) || place.at == 0)
                    return false;
                // One unit for the step; match() spends the one for the call itself, which gives
                // the same two units as a step to a parent.
                if (!spend()) return std::unexpected(Error::MatchLimit);
                return match(selector, k - 1, siblings_.element(place, place.at - 1));
            }
            case Link::Descendant: {
                // Each ancestor in turn; past one that fails, what is left is the
                // same search from that ancestor.
                constexpr auto over = SearchOutcomes::Over::Ancestors;
                // The lookup comes after compound k has been tested at the element, so an outcome
                // covers only the search for compounds k - 1 down to 0 above it. A known outcome
                // still charges its steps, which keeps the point where the budget runs out the
                // same with or without it.
                if (const auto* known = searches_.find(selector, k, element, over)) {
                    return remembered(*known);
                }
                // Taken after compound k's own tests, so that the difference at the end counts
                // this search alone. The budget only goes down, so the difference cannot wrap.
                const std::uint64_t before = budget_;
                // A failure at one ancestor does not settle the search. For `section > div p` the
                // nearest div may sit in another div, while one further up is a child of a
                // section.
                for (auto up = element_parent(node); up; up = element_parent(*up->node)) {
                    if (!spend()) return std::unexpected(Error::MatchLimit);
                    if (!spend()) return std::unexpected(Error::MatchLimit);  // the call
                    auto found = match_found(selector, k - 1, up->id, *up->node, *up->element);
                    // A search cut short has no outcome, so nothing is remembered on this path.
                    if (!found) return found;
                    if (*found) return remember(selector, k, element, over, before, true);
                    // An ancestor that passed compound k itself, as nested items do for `li li`,
                    // may have its own search remembered. Its steps are charged on top of those
                    // taken so far, and the sum is stored for this element: 3 units for a first
                    // ancestor that fails its first test, plus a remembered 12, are stored as 15.
                    if (const auto* rest = searches_.find(selector, k, up->id, over)) {
                        auto left = remembered(*rest);
                        if (!left) return left;
                        return remember(selector, k, element, over, before, *left);
                    }
                }
                // Running out of ancestors is remembered like a success, since failed searches are
                // the ones that walk the whole chain.
                return remember(selector, k, element, over, before, false);
            }
            case Link::SubsequentSibling: {
                // The preceding element siblings, nearest first; past one that
                // fails, what is left is the same search from that sibling.
                constexpr auto over = SearchOutcomes::Over::Siblings;
                if (const auto* known = searches_.find(selector, k, element, over)) {
                    return remembered(*known);
                }
                SiblingIndex::Place place;
                // Without a place there are no siblings to walk, and the answer is given before
                // the search has spent anything.
                if (!siblings_.find(element, node, place, SiblingIndex::at_only)) return false;
                const std::uint64_t before = budget_;
                // `at` is unsigned, so it is compared before it is decremented: from place 3 the
                // loop visits 2, 1 and 0, and from place 0 it does not run.
                for (std::uint32_t at = place.at; at-- > 0;) {
                    if (!spend()) return std::unexpected(Error::MatchLimit);
                    const NodeId sibling = siblings_.element(place, at);
                    // match() spends the unit for the call, so a sibling costs two units before
                    // its first test, just as an ancestor does.
                    auto found = match(selector, k - 1, sibling);
                    if (!found) return found;
                    if (*found) return remember(selector, k, element, over, before, true);
                    if (const auto* rest = searches_.find(selector, k, sibling, over)) {
                        auto left = remembered(*rest);
                        if (!left) return left;
                        return remember(selector, k, element, over, before, *left);
                    }
                }
                return remember(selector, k, element, over, before, false);
            }
        }
        return false;
    }

    // A budget of 1 allows one more unit; the next call fails and leaves the budget at 0. The
    // counter is the caller's own, so matches that are given the same one draw on it together.
    bool spend() {
        if (budget_ == 0) return false;
        --budget_;
        return true;
    }
    // A search's outcome as remembered: its steps charged, or the budget run out
    // where the search itself would have run out.
    std::expected<bool, Error> remembered(const SearchOutcomes::Outcome& outcome) {
        if (!charge(outcome.steps)) return std::unexpected(Error::MatchLimit);
        return outcome.found;
    }
    // Remembers a search from `from` that took the budget from `before` to now.
    bool remember(const Selector& selector, std::size_t k, NodeId from, SearchOutcomes::Over over,
                  std::uint64_t before, bool found) {
        // Must run before anything else is spent, because the steps are read off the current
        // budget.
        searches_.add(selector, k, from, over, before - budget_, found);
        return found;
    }
    // `steps` units at once: as many spend() calls, which run out at the same point.
    bool charge(std::uint64_t steps) {
        // With 5 units left and 7 to charge, the budget ends at 0 and the call fails, as the sixth
        // of seven spend() calls would. Charging 0 steps succeeds even on an empty budget.
        if (budget_ < steps) {
            budget_ = 0;
            return false;
        }
        budget_ -= steps;
        return true;
    }

    std::expected<bool, Error> test(const Simple& simple, NodeId id, const dom::Node& node,
                                    const Element& e) {
        // Types and classes are most of what rules test: answer them without the
        // general dispatch.
        if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
            // Gives the same answer as the holds() overload for types, and the class branch below
            // the same as the one for classes. A change to either rule has to be made in both
            // places.
            return text::equals_ignoring_ascii_case(e.name, type->name);
        }
        if (const auto* c = std::get_if<Simple::Class>(&simple.value)) {
            const std::string* classes = e.attributes.find("class");
            return classes != nullptr && has_word(*classes, c->name);
        }
        return std::visit(
            [&](const auto& s) -> std::expected<bool, Error> { return holds(s, id, node, e); },
            simple.value);
    }

    // std::visit needs an overload for each alternative of the variant, including those that
    // test() answers before it gets that far.
    std::expected<bool, Error> holds(const Simple::Type& s, NodeId, const dom::Node&,
                                     const Element& e) {
        return text::equals_ignoring_ascii_case(e.name, s.name);
    }
    std::expected<bool, Error> holds(const Simple::Universal&, NodeId, const dom::Node&,
                                     const Element&) {
        return true;
    }
    std::expected<bool, Error> holds(const Simple::Id& s, NodeId, const dom::Node&,
                                     const Element& e) {
        const std::string* id = e.attributes.find("id");
        return id != nullptr && *id == s.name;
    }
    std::expected<bool, Error> holds(const Simple::Class& s, NodeId, const dom::Node&,
                                     const Element& e) {
        const std::string* classes = e.attributes.find("class");
        return classes != nullptr && has_word(*classes, s.name);
    }
    std::expected<bool, Error> holds(const Simple::Attribute& s, NodeId, const dom::Node&,
                                     const Element& e) {
        return attribute_holds(s, e);
    }
    // A second dispatch, over the kind of pseudo-class. The unit for the simple selector is
    // already spent; pseudo() charges only for further steps and nested matches.
    std::expected<bool, Error> holds(const Simple::Pseudo& s, NodeId id, const dom::Node& node,
                                     const Element& e) {
        return std::visit(
            [&](const auto& p) -> std::expected<bool, Error> { return pseudo(p, id, node, e); },
            s.pseudo.value);
    }

  public:
    // Compares whole words split at ASCII white space: in " nav  main" the word "main" is found,
    // while "mainly" would not match it. An empty word is never found.
    static bool has_word(std::string_view list, std::string_view word) {
        std::size_t at = 0;
        while (at < list.size()) {
            while (at < list.size() && text::is_ascii_space(list[at])) ++at;
            std::size_t end = at;
            while (end < list.size() && !text::is_ascii_space(list[end])) ++end;
            // After trailing white space `at` and `end` both stand at the end of the list, and
            // `end > at` keeps that empty piece from being compared.
            if (end > at && list.substr(at, end - at) == word) return true;
            at = end;
        }
        return false;
    }

    // Public because attribute_holds(), outside the class, calls it. Both strings are compared
    // exactly; any folding of case is done by the caller.
    static bool compare(AttributeOperator op, std::string_view actual, std::string_view wanted) {
        switch (op) {
            case AttributeOperator::Exists:
                return true;
            case AttributeOperator::Equals:
                return actual == wanted;
            case AttributeOperator::Includes:
                return !wanted.empty() && has_word(actual, wanted);
            case AttributeOperator::DashMatch:
                // For a wanted "en", both "en" and "en-US" hold and "english" does not. The size
                // test comes first so that the character after the prefix exists when it is read.
                return actual == wanted ||
                       (actual.size() > wanted.size() && actual.starts_with(wanted) &&
                        actual[wanted.size()] == '-');
            case AttributeOperator::Prefix:
                // Every string starts with, ends with and contains the empty string, so without
                // this test an empty value would match each element that has the attribute.
                return !wanted.empty() && actual.starts_with(wanted);
            case AttributeOperator::Suffix:
                return !wanted.empty() && actual.ends_with(wanted);
            case AttributeOperator::Substring:
                return !wanted.empty() && actual.find(wanted) != std::string_view::npos;
        }
        return false;
    }

  private:
    // The element's place among its parent's element children (false without a
    // parent).
    bool place_of(NodeId id, const dom::Node& node, SiblingIndex::Place& place, unsigned needs) {
        // `needs` names the parts of the place the caller will read: a caller that looks at
        // `place.count` has to ask for SiblingIndex::count, not at_only.
        return siblings_.find(id, node, place, needs);
    }
    // Whether an element sibling lies before (or after) the element: the step to
    // the nearest one is charged when there is one.
    std::expected<bool, Error> has_sibling(const SiblingIndex::Place& place, bool after) {
        // With 3 element siblings the last has place 2, and 2 + 1 < 3 is false, so nothing follows
        // it. Looking after the element reads `count`, which the caller must have requested.
        const bool found = after ? place.at + 1 < place.count : place.at > 0;
        if (found && !spend()) return std::unexpected(Error::MatchLimit);
        return found;
    }

    std::expected<bool, Error> pseudo(const PseudoClass::Root&, NodeId, const dom::Node& node,
                                      const Element&) {
        // The root is the element directly under the document node; an element with no parent at
        // all is not one.
        if (!node.parent) return false;
        const dom::NodeKind* kind = document_.kind(*node.parent);
        return kind != nullptr && kind->is_document();
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Empty&, NodeId id, const dom::Node& node,
                                      const Element&) {
        return siblings_.empty(id, node);
    }
    std::expected<bool, Error> pseudo(const PseudoClass::FirstChild&, NodeId id,
                                      const dom::Node& node, const Element&) {
        SiblingIndex::Place place;
        if (!place_of(id, node, place, SiblingIndex::at_only)) return false;
        auto before = has_sibling(place, false);
        // The error is returned before the negation, which may only be applied to a finished
        // answer.
        if (!before) return before;
        return !*before;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::LastChild&, NodeId id,
                                      const dom::Node& node, const Element&) {
        SiblingIndex::Place place;
        if (!place_of(id, node, place, SiblingIndex::count)) return false;
        auto after = has_sibling(place, true);
        if (!after) return after;
        return !*after;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::OnlyChild&, NodeId id,
                                      const dom::Node& node, const Element&) {
        SiblingIndex::Place place;
        if (!place_of(id, node, place, SiblingIndex::count)) return false;
        auto before = has_sibling(place, false);
        if (!before) return before;
        // The sibling before is asked for first and ends the test, so an element with neighbours
        // on both sides pays for one step, not two, and an only child pays for none.
        if (*before) return false;
        auto after = has_sibling(place, true);
        if (!after) return after;
        return !*after;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Nth& nth, NodeId id, const dom::Node& node,
                                      const Element&) {
        SiblingIndex::Place place;
        if (!place_of(id, node, place, nth_needs(nth))) return false;
        // Counting the position passes every element sibling on the way from the
        // first (or the last) one, of any name: a step each.
        if (!charge(nth_steps(place, nth.from_end))) return std::unexpected(Error::MatchLimit);
        return nth_matches(nth, nth_position(place, nth));
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Not& p, NodeId id, const dom::Node&,
                                      const Element&) {
        auto any = any_matches(p.selectors, id);
        // Only a finished answer is negated: running out of budget inside the argument must not
        // turn into a match. If no argument matches, the element passes.
        if (!any) return any;
        return !*any;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Is& p, NodeId id, const dom::Node&,
                                      const Element&) {
        // :is() and :where() differ in specificity only, so both match in the same way.
        return any_matches(p.selectors, id);
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Where& p, NodeId id, const dom::Node&,
                                      const Element&) {
        return any_matches(p.selectors, id);
    }
    std::expected<bool, Error> pseudo(const PseudoClass::ElementState& p, NodeId id,
                                      const dom::Node&, const Element& e) {
        const std::string_view name = p.name;
        if (name == "link" || name == "any-link") {
            // The presence of href is enough, whatever its value.
            return (is_named(e, "a") || is_named(e, "area")) && e.attributes.contains("href");
        }
        if (name == "hover") return context_.hovered.contains(id);
        if (name == "focus") return context_.focused == id;
        if (name == "active") return context_.active == id;
        // The walk begins at the focused element itself, so that one matches as well as its
        // ancestors. With nothing focused the loop does not run and the answer is false.
        if (name == "focus-within") {
            // Walk up from the focused element; the tree's depth bounds the walk.
            for (std::optional<NodeId> at = context_.focused; at; at = document_.parent(*at)) {
                if (*at == id) return true;
            }
            return false;
        }
        if (name == "checked") {
            return e.attributes.contains("checked") || e.attributes.contains("selected");
        }
        if (name == "enabled") {
            bool control = is_named(e, "input") || is_named(e, "button") || is_named(e, "select") ||
                           is_named(e, "option") || is_named(e, "textarea");
            // Only the controls named above can be enabled; a div without the attribute is neither
            // enabled nor disabled.
            return control && !e.attributes.contains("disabled");
        }
        if (name == "disabled") return e.attributes.contains("disabled");
        return false;  // visited never matches
    }

    static bool is_named(const Element& e, std::string_view name) {
        return text::equals_ignoring_ascii_case(e.name, name);
    }

    // Stops at the first argument that matches or at the first error; an empty list matches
    // nothing. Each argument is a selector of its own, started from its last compound at this
    // element, so it may lead to ancestors and siblings by its own combinators. It must have at
    // least one compound, or the index would wrap around.
    std::expected<bool, Error> any_matches(const std::vector<Selector>& selectors, NodeId id) {
        for (const Selector& s : selectors) {
            auto found = match(s, s.compounds.size() - 1, id);
            if (!found || *found) return found;
        }
        return false;
    }

    const dom::Document& document_;
    const MatchContext& context_;
    std::uint64_t& budget_;
    SiblingIndex& siblings_;
    SearchOutcomes& searches_;
};

}  // namespace

// Builds a walk for this one call, so its index and remembered searches are gone afterwards. To
// match many selectors or elements of one tree, pass a walk to the other overload.
std::expected<bool, Error> match_at(const Selector& selector, std::size_t compound,
                                    const dom::Document& document, dom::NodeId element,
                                    const MatchContext& context, std::uint64_t& budget) {
    MatchWalk walk(document);
    return match_at(selector, compound, document, element, context, budget, walk);
}

// Remembered searches are looked up by selector, compound, element and direction, without the
// context. A walk should therefore serve one unchanged tree and one set of hovered, focused and
// active elements.
std::expected<bool, Error> match_at(const Selector& selector, std::size_t compound,
                                    const dom::Document& document, dom::NodeId element,
                                    const MatchContext& context, std::uint64_t& budget,
                                    MatchWalk& walk) {
    // Also covers a selector with no compounds, for which no index is valid. No unit is spent in
    // that case.
    if (compound >= selector.compounds.size()) return false;
    return Matcher(document, context, budget, walk).match(selector, compound, element);
}

bool attribute_holds(const Simple::Attribute& s, const dom::NodeKind::Element& e) {
    const std::string* found = e.attributes.find(s.name);
    if (found == nullptr) return false;
    // Answered before the case folding, as this operator never looks at the value.
    if (s.op == AttributeOperator::Exists) return true;
    // Both sides are lowered, so a wanted "TEXT" equals an actual "text". Only ASCII letters are
    // folded.
    if (s.case_insensitive) {
        return Matcher::compare(s.op, text::ascii_lowercase(*found),
                                text::ascii_lowercase(s.value));
    }
    return Matcher::compare(s.op, *found, s.value);
}

// Gives only element parents: the top element, whose parent is the document node, yields nothing.
std::optional<dom::NodeId> parent(const dom::Document& document, dom::NodeId node) {
    std::optional<dom::NodeId> up = document.parent(node);
    if (!up) return std::nullopt;
    const dom::NodeKind* kind = document.kind(*up);
    if (kind == nullptr || kind->element() == nullptr) return std::nullopt;
    return up;
}

std::optional<dom::NodeId> previous(const dom::Document& document, dom::NodeId node) {
    std::optional<dom::NodeId> up = document.parent(node);
    if (!up) return std::nullopt;
    const dom::Node* holder = document.find(*up);
    if (holder == nullptr) return std::nullopt;
    const auto& siblings = holder->children;  // a view: no copy
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != node) ++at;
    // Walks back over text and other nodes that are not elements. With the children element, text,
    // `node`, the search stops at 2, index 1 is passed over and index 0 is returned; a first child
    // has nothing to walk.
    while (at-- > 0) {
        const dom::NodeKind* kind = document.kind(siblings[at]);
        if (kind != nullptr && kind->element() != nullptr) return siblings[at];
    }
    return std::nullopt;
}

}  // namespace tavnor::css
