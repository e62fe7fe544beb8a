// Right-to-left selector matching. The order of tests and the budget accounting
// are part of the behaviour: every call, simple-selector test and step to an
// ancestor or sibling spends one unit, so that a hostile selector and tree (deep
// descendant chains, say) end with MatchLimit instead of running for minutes.
#include "css/matching.h"

#include <span>

#include "css/text.h"

namespace tavnor::css {

namespace {

using dom::NodeId;
using Element = dom::NodeKind::Element;
// An+B arithmetic needs more than 64 bits: b and a may be anywhere in that range.
__extension__ typedef __int128 WideInt;

// Holds references to one document, interaction context and budget for the length of a match_at()
// call. match() looks the element up and hands over to match_found(), which tests one compound and
// then recurses to the compound on its left. Selector arguments of pseudo-classes come back in
// through match(), so nested selectors draw on the same budget.
class Matcher {
  public:
    // The budget is kept by reference, so the units spent here are gone from the caller's counter
    // and a later match continues with what is left.
    Matcher(const dom::Document& document, const MatchContext& context, std::uint64_t& budget)
        : document_(document), context_(context), budget_(budget) {}

    // Tests compounds k down to 0 with `element` as the subject of compound k. The unit is taken
    // before the lookup, so an id that turns out not to be an element costs one too.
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
        // The pointers are borrowed from the document. They are carried along so that the next
        // step can call match_found() without looking the same id up again.
        NodeId id;
        const dom::Node* node;
        const Element* element;
    };
    // The document node is not an element, so it ends an ancestor walk and no compound is tested
    // against it.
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
        // All simple selectors of a compound must hold on the same element. The first that fails
        // ends the compound, so the ones after it cost nothing.
        for (const Simple& simple : selector.compounds[k]) {
            if (!spend()) return std::unexpected(Error::MatchLimit);
            auto holds = test(simple, element, node, e);
            if (!holds) return holds;
            if (!*holds) return false;
        }
        // Compound 0 is the leftmost, so nothing remains to be matched. This also keeps the k - 1
        // below from wrapping.
        if (k == 0) return true;

        // links[k - 1] joins compounds k - 1 and k. Each case recurses with a smaller k while
        // loops do the walking along the tree, so recursion grows with the selector and not with
        // the depth of the tree.
        switch (selector.links[k - 1]) {
            case Link::Child: {
                auto up = element_parent(node);
                if (!up) return false;
                // One unit is for the step, and the next for the call that match() would have
                // charged. For two compounds of one test each, a match at the parent costs 5:
                // call, test, step, call, test.
                if (!spend()) return std::unexpected(Error::MatchLimit);
                if (!spend()) return std::unexpected(Error::MatchLimit);  // the call
                return match_found(selector, k - 1, up->id, *up->node, *up->element);
            }
            case Link::NextSibling: {
                auto before = previous(document_, element);
                if (!before) return false;
                // Just the step is paid here, because match() charges for its own call. Paying for
                // the call here as well would count it twice.
                if (!spend()) return std::unexpected(Error::MatchLimit);
                return match(selector, k - 1, *before);
            }
            case Link::Descendant:
                // Nearest ancestor first, and a failure further left backtracks to the next one
                // out. For "a > b c" with c inside b inside b inside a, the inner b fails because
                // its parent is a b, then the outer b succeeds.
                for (auto up = element_parent(node); up; up = element_parent(*up->node)) {
                    if (!spend()) return std::unexpected(Error::MatchLimit);
                    if (!spend()) return std::unexpected(Error::MatchLimit);  // the call
                    auto found = match_found(selector, k - 1, up->id, *up->node, *up->element);
                    // Stops on an error as well as on a match. Only a plain false moves on to the
                    // next ancestor.
                    if (!found || *found) return found;
                }
                return false;
            case Link::SubsequentSibling: {
                // Walk the preceding element siblings nearest first, in one pass over
                // the parent's children.
                std::span<const NodeId> siblings = siblings_of(node);
                // For a first child, or an element without a parent, this is 0 and the loop below
                // does not run.
                std::size_t at = position_in(siblings, element);
                while (at-- > 0) {
                    const dom::Node* sibling = document_.find(siblings[at]);
                    // Text and other non-element siblings are passed over before a unit is spent,
                    // so whitespace between tags does not use up the budget.
                    if (sibling == nullptr || sibling->kind.element() == nullptr) continue;
                    if (!spend()) return std::unexpected(Error::MatchLimit);
                    auto found = match(selector, k - 1, siblings[at]);
                    if (!found || *found) return found;
                }
                return false;
            }
        }
        return false;
    }

    // Takes one unit, or returns false when none is left. Zero is checked first because the
    // counter is unsigned and would wrap to a huge budget.
    bool spend() {
        if (budget_ == 0) return false;
        --budget_;
        return true;
    }

    // The parent may be any kind of node here, including the document, so a root element has
    // siblings too. Without a parent the span is empty.
    std::span<const NodeId> siblings_of(const dom::Node& node) const {
        if (!node.parent) return {};
        const dom::Node* up = document_.find(*node.parent);
        if (up == nullptr) return {};
        return up->children;
    }

    // An absent element gives 0 like a first one: in both cases the caller has nothing before it
    // to walk.
    static std::size_t position_in(std::span<const NodeId> siblings, NodeId element) {
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] == element) return i;
        }
        return 0;
    }

    const Element* element_at(NodeId id) const {
        const dom::Node* node = document_.find(id);
        return node ? node->kind.element() : nullptr;
    }

    // Runs one simple selector that match_found() has already paid for. Further units are spent
    // only when a pseudo-class takes selector arguments.
    std::expected<bool, Error> test(const Simple& simple, NodeId id, const dom::Node& node,
                                    const Element& e) {
        // Types and classes are most of what rules test: answer them without the
        // general dispatch.
        if (const auto* type = std::get_if<Simple::Type>(&simple.value)) {
            // This answer and the one for classes must stay equal to those of the matching holds()
            // overloads.
            return text::equals_ignoring_ascii_case(e.name, type->name);
        }
        if (const auto* c = std::get_if<Simple::Class>(&simple.value)) {
            const std::string* classes = e.attributes.find("class");
            return classes != nullptr && has_word(*classes, c->name);
        }
        // Overload resolution on the alternative picks the holds() function, so a new kind of
        // simple selector needs an overload before this compiles.
        return std::visit(
            [&](const auto& s) -> std::expected<bool, Error> { return holds(s, id, node, e); },
            simple.value);
    }

    // test() answers this kind earlier, but std::visit needs a callable for every alternative, so
    // the overload has to exist. The same goes for Class.
    std::expected<bool, Error> holds(const Simple::Type& s, NodeId, const dom::Node&,
                                     const Element& e) {
        return text::equals_ignoring_ascii_case(e.name, s.name);
    }
    std::expected<bool, Error> holds(const Simple::Universal&, NodeId, const dom::Node&,
                                     const Element&) {
        return true;
    }
    // Ids and class names are compared exactly, case included, unlike element names.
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
    // A second dispatch, this time on the kind of pseudo-class. The node is passed along for those
    // that look at the parent or the children.
    std::expected<bool, Error> holds(const Simple::Pseudo& s, NodeId id, const dom::Node& node,
                                     const Element& e) {
        return std::visit(
            [&](const auto& p) -> std::expected<bool, Error> { return pseudo(p, id, node, e); },
            s.pseudo.value);
    }

  public:
    // Looks for `word` as a whole space-separated item: "btn" is not found in "btn-large". In "nav
    // active" the first item ends at 3, both spaces are skipped, and "active" is compared from 5.
    // An empty word is not found in any list.
    static bool has_word(std::string_view list, std::string_view word) {
        std::size_t at = 0;
        while (at < list.size()) {
            while (at < list.size() && text::is_ascii_space(list[at])) ++at;
            std::size_t end = at;
            while (end < list.size() && !text::is_ascii_space(list[end])) ++end;
            // With trailing spaces `end` equals `at` and there is no item to compare.
            if (end > at && list.substr(at, end - at) == word) return true;
            at = end;
        }
        return false;
    }

    // Public along with has_word() because attribute_holds(), outside the class, calls it. It
    // compares exactly, so a caller that wants case ignored must fold both sides first.
    static bool compare(AttributeOperator op, std::string_view actual, std::string_view wanted) {
        switch (op) {
            case AttributeOperator::Exists:
                return true;
            case AttributeOperator::Equals:
                return actual == wanted;
            case AttributeOperator::Includes:
                return !wanted.empty() && has_word(actual, wanted);
            case AttributeOperator::DashMatch:
                // "en" matches "en" and "en-US" but not "english". The size test comes first so
                // that the character after the prefix exists when it is read.
                return actual == wanted ||
                       (actual.size() > wanted.size() && actual.starts_with(wanted) &&
                        actual[wanted.size()] == '-');
            case AttributeOperator::Prefix:
                // Every string starts with the empty string, so without the first test an empty
                // wanted value would match any attribute value. Suffix and Substring need the same
                // guard.
                return !wanted.empty() && actual.starts_with(wanted);
            case AttributeOperator::Suffix:
                return !wanted.empty() && actual.ends_with(wanted);
            case AttributeOperator::Substring:
                return !wanted.empty() && actual.find(wanted) != std::string_view::npos;
        }
        return false;
    }

  private:
    // 1-based position of the element among its parent's element children (only
    // those named like it when `of_type`), counted from the start or the end; 0 when
    // it has no parent.
    std::size_t position(NodeId id, const dom::Node& node, const Element& e, bool from_end,
                         bool of_type) const {
        std::span<const NodeId> siblings = siblings_of(node);
        if (siblings.empty()) return 0;
        std::size_t count = 0;
        // Counts a qualifying sibling and tells whether it is the element itself. Counting comes
        // before the comparison, which makes the result 1-based. Among p, span, p the last p is at
        // 3, or at 2 when `of_type`.
        auto visit = [&](NodeId sibling) {
            const Element* other = element_at(sibling);
            if (other == nullptr || (of_type && other->name != e.name)) return false;
            ++count;
            return sibling == id;
        };
        if (from_end) {
            for (std::size_t i = siblings.size(); i-- > 0;) {
                if (visit(siblings[i])) return count;
            }
        } else {
            for (NodeId sibling : siblings) {
                if (visit(sibling)) return count;
            }
        }
        return 0;
    }

    std::expected<bool, Error> pseudo(const PseudoClass::Root&, NodeId, const dom::Node& node,
                                      const Element&) {
        // An element detached from any tree is not a root, even though nothing is above it.
        if (!node.parent) return false;
        const dom::NodeKind* kind = document_.kind(*node.parent);
        return kind != nullptr && kind->is_document();
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Empty&, NodeId, const dom::Node& node,
                                      const Element&) {
        // An element child or text of any length, a single space included, makes the element
        // non-empty. Other kinds of node, and empty text, do not count.
        for (NodeId child : node.children) {
            const dom::NodeKind* kind = document_.kind(child);
            if (kind == nullptr) continue;
            if (kind->element() != nullptr) return false;
            if (const auto* t = kind->text(); t != nullptr && !t->data.empty()) return false;
        }
        return true;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::FirstChild&, NodeId id,
                                      const dom::Node& node, const Element& e) {
        return position(id, node, e, false, false) == 1;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::LastChild&, NodeId id,
                                      const dom::Node& node, const Element& e) {
        return position(id, node, e, true, false) == 1;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::OnlyChild&, NodeId id,
                                      const dom::Node& node, const Element& e) {
        // First from both ends means there is no other element. Text around it does not matter,
        // since position() skips it.
        return position(id, node, e, false, false) == 1 && position(id, node, e, true, false) == 1;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Nth& nth, NodeId id, const dom::Node& node,
                                      const Element& e) {
        std::size_t p = position(id, node, e, nth.from_end, nth.of_type);
        // Must come before the arithmetic: with a = 1 and b = 0 a position of 0 would give offset
        // 0 and match.
        if (p == 0) return false;
        WideInt offset = static_cast<WideInt>(p) - nth.b;
        // A plain index such as b = 3 matches that position alone. Handling it here also keeps
        // zero out of the divisions below.
        if (nth.a == 0) return offset == 0;
        // The position must be a * n + b for some n of 0 or more. With a = 2, b = 1, position 3
        // has offset 2 and n = 1. With a = -1, b = 3, position 2 gives n = 1 and matches, but
        // position 4 gives n = -1 and does not.
        return offset % nth.a == 0 && offset / nth.a >= 0;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Not& p, NodeId id, const dom::Node&,
                                      const Element&) {
        auto any = any_matches(p.selectors, id);
        // An exhausted budget is passed on as it is. Negating it into an answer would let an
        // unfinished match count as a result.
        if (!any) return any;
        return !*any;
    }
    std::expected<bool, Error> pseudo(const PseudoClass::Is& p, NodeId id, const dom::Node&,
                                      const Element&) {
        // Same test as for Where: the two differ in specificity, which plays no part in matching.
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
            // An anchor without an href attribute is not a link. An empty href is enough, as only
            // its presence is checked.
            return (is_named(e, "a") || is_named(e, "area")) && e.attributes.contains("href");
        }
        // The set is taken as given and ancestors are not worked out here, so whoever fills it
        // must include the ancestors of the hovered element if they are to match.
        if (name == "hover") return context_.hovered.contains(id);
        // With nothing focused the optional is empty and compares unequal to every id. The same
        // holds for active.
        if (name == "focus") return context_.focused == id;
        if (name == "active") return context_.active == id;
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
            // A div without the attribute is neither enabled nor disabled.
            return control && !e.attributes.contains("disabled");
        }
        if (name == "disabled") return e.attributes.contains("disabled");
        return false;  // visited never matches
    }

    static bool is_named(const Element& e, std::string_view name) {
        return text::equals_ignoring_ascii_case(e.name, name);
    }

    // Whether at least one selector of the list matches the element, tried in order up to the
    // first match or error. An empty list gives false, which Not turns into true. Each selector
    // needs at least one compound, as matching starts from its last.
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
};

}  // namespace

std::expected<bool, Error> match_at(const Selector& selector, std::size_t compound,
                                    const dom::Document& document, dom::NodeId element,
                                    const MatchContext& context, std::uint64_t& budget) {
    // Also covers a selector without compounds. No unit is spent in this case.
    if (compound >= selector.compounds.size()) return false;
    return Matcher(document, context, budget).match(selector, compound, element);
}

bool attribute_holds(const Simple::Attribute& s, const dom::NodeKind::Element& e) {
    const std::string* found = e.attributes.find(s.name);
    if (found == nullptr) return false;
    // Presence is all that was asked, so this returns before any lower-cased copies are made.
    if (s.op == AttributeOperator::Exists) return true;
    if (s.case_insensitive) {
        // Both sides are folded, ASCII letters only, so "É" and "é" still differ. The folded
        // strings live until the comparison has returned.
        return Matcher::compare(s.op, text::ascii_lowercase(*found),
                                text::ascii_lowercase(s.value));
    }
    return Matcher::compare(s.op, *found, s.value);
}

std::optional<dom::NodeId> parent(const dom::Document& document, dom::NodeId node) {
    std::optional<dom::NodeId> up = document.parent(node);
    if (!up) return std::nullopt;
    // Tells the document node, and any other parent that is not an element, apart from a real
    // element parent.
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
    // Starts just before the node and goes backwards over anything that is not an element. With
    // children p, text, h2 and the node h2, `at` begins at 2, the text at 1 is skipped and p is
    // returned. For a first child the loop does not run.
    while (at-- > 0) {
        const dom::NodeKind* kind = document.kind(siblings[at]);
        if (kind != nullptr && kind->element() != nullptr) return siblings[at];
    }
    return std::nullopt;
}

}  // namespace tavnor::css
