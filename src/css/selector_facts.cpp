#include "css/selector_facts.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

#include "css/short_text_hash.h"

namespace tavnor::css {

namespace {

// The features of the compounds that must be ancestors of the matched element:
// those followed by a descendant or child combinator. Ids first, then classes, then
// types, as the more selective ones reject more.
AncestorRequirement ancestor_requirement(const Selector& s) {
    AncestorRequirement required;
    auto take = [&](FeatureKind wanted) {
        for (std::size_t i = 0; i + 1 < s.compounds.size(); ++i) {
            if (s.links[i] != Link::Descendant && s.links[i] != Link::Child) continue;
            for (const Simple& simple : s.compounds[i]) {
                if (required.count == max_ancestor_requirements) return;
                std::string_view name;
                if (auto* id = std::get_if<Simple::Id>(&simple.value);
                    id && wanted == FeatureKind::Id) {
                    name = id->name;
                } else if (auto* c = std::get_if<Simple::Class>(&simple.value);
                           c && wanted == FeatureKind::Class) {
                    name = c->name;
                } else if (auto* t = std::get_if<Simple::Type>(&simple.value);
                           t && wanted == FeatureKind::Type) {
                    name = t->name;
                } else {
                    continue;
                }
                const std::uint32_t hash = feature_hash(wanted, name);
                AncestorFilter::add_bits(required.bits, hash);
                required.hashes[required.count++] = hash;
            }
        }
    };
    take(FeatureKind::Id);
    take(FeatureKind::Class);
    take(FeatureKind::Type);
    for (std::uint64_t word : required.bits) required.folded |= word;
    return required;
}

bool tells_siblings_apart(const Selector& s);

// Whether a simple selector of the element itself can differ between two siblings
// with the same name and attributes: their positions, children and interaction
// states differ, their parent (:root) does not.
bool tells_siblings_apart(const Simple& simple) {
    const auto* pseudo = std::get_if<Simple::Pseudo>(&simple.value);
    if (pseudo == nullptr) return false;
    return std::visit(
        [](const auto& p) -> bool {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, PseudoClass::Root>) {
                return false;
            } else if constexpr (std::is_same_v<P, PseudoClass::Not> ||
                                 std::is_same_v<P, PseudoClass::Is> ||
                                 std::is_same_v<P, PseudoClass::Where>) {
                // Each argument is matched at the element itself.
                return std::any_of(p.selectors.begin(), p.selectors.end(),
                                   [](const Selector& s) { return tells_siblings_apart(s); });
            } else if constexpr (std::is_same_v<P, PseudoClass::ElementState>) {
                return p.name == "hover" || p.name == "focus" || p.name == "active" ||
                       p.name == "focus-within";
            } else {
                return true;  // :empty, :first-child and the other structural ones
            }
        },
        pseudo->pseudo.value);
}

// The compounds matched at the element itself are the last one and, through
// sibling combinators, those at its preceding siblings, which differ for two
// siblings; a descendant or child combinator leads to ancestors they share.
bool tells_siblings_apart(const Selector& s) {
    const std::size_t last = s.compounds.size() - 1;
    if (last > 0 &&
        (s.links[last - 1] == Link::NextSibling || s.links[last - 1] == Link::SubsequentSibling)) {
        return true;
    }
    const Compound& subject = s.compounds[last];
    return std::any_of(subject.begin(), subject.end(),
                       [](const Simple& simple) { return tells_siblings_apart(simple); });
}

// The name of the compound's first test when it is a type, id or class test.
std::string_view first_name(const Compound& compound) {
    const Simple::Value& first = compound.front().value;
    if (const auto* type = std::get_if<Simple::Type>(&first)) return type->name;
    if (const auto* id = std::get_if<Simple::Id>(&first)) return id->name;
    if (const auto* c = std::get_if<Simple::Class>(&first)) return c->name;
    return {};
}

// Equal selectors have the same anchor, compound count and specificity, and the
// same first names of their other compounds: a sheet has many selectors alike in
// all but those (`article .c1 p`, `article .c2 p`).
std::uint64_t twin_hash(const Selector& s) {
    const Anchor anchor = s.anchor();
    std::uint64_t hash = short_text_hash(anchor.name);
    for (std::uint64_t part :
         {std::uint64_t{static_cast<std::uint8_t>(anchor.kind)}, std::uint64_t{s.compounds.size()},
          std::uint64_t{s.specificity.ids}, std::uint64_t{s.specificity.classes},
          std::uint64_t{s.specificity.types}}) {
        hash = (hash ^ part) * 0x100000001B3ull;
    }
    for (std::size_t c = 0; c + 1 < s.compounds.size(); ++c) {
        hash = (hash ^ short_text_hash(first_name(s.compounds[c]))) * 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

SelectorFacts facts_of(const Selector& selector) {
    const Anchor anchor = selector.anchor();
    return SelectorFacts{
        .ancestors = ancestor_requirement(selector),
        .sibling_sensitive = tells_siblings_apart(selector),
        .anchor_only = anchor.kind != Anchor::Kind::None && selector.compounds.size() == 1 &&
                       selector.compounds[0].size() == 1,
        .twin_hash = twin_hash(selector),
    };
}

}  // namespace tavnor::css
