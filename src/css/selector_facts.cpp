#include "css/selector_facts.h"

#include <algorithm>
#include <functional>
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

// A hash of everything operator== compares: every compound and simple selector,
// with names, attribute values and the arguments of pseudo-classes, every link and
// the specificity. Equal selectors hash alike; a sheet's many selectors that differ
// only in an argument (`:not(.x1)`, `:not(.x2)`, …) or in the middle of a long
// name do not share a chain that preparation would compare pair by pair.
class TwinHash {
  public:
    std::uint64_t value() const { return hash_; }

    void add(std::uint64_t part) { hash_ = (hash_ ^ part) * 0x100000001B3ull; }
    void add(std::string_view text) {
        add(std::uint64_t{text.size()});
        add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text)));
    }

    void add(const Selector& s) {
        add(std::uint64_t{s.compounds.size()});
        for (const Compound& compound : s.compounds) {
            add(std::uint64_t{compound.size()});
            for (const Simple& simple : compound) add(simple);
        }
        for (Link link : s.links) add(std::uint64_t{static_cast<std::uint8_t>(link)});
        add(std::uint64_t{s.specificity.ids});
        add(std::uint64_t{s.specificity.classes});
        add(std::uint64_t{s.specificity.types});
    }

  private:
    void add(const Simple& simple) {
        add(std::uint64_t{simple.value.index()});
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, Simple::Universal>) {
                } else if constexpr (std::is_same_v<V, Simple::Attribute>) {
                    add(v.name);
                    add(std::uint64_t{static_cast<std::uint8_t>(v.op)});
                    add(v.value);
                    add(std::uint64_t{v.case_insensitive});
                } else if constexpr (std::is_same_v<V, Simple::Pseudo>) {
                    add(v.pseudo);
                } else {
                    add(std::string_view(v.name));  // type, id, class
                }
            },
            simple.value);
    }
    void add(const PseudoClass& pseudo) {
        add(std::uint64_t{pseudo.value.index()});
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, PseudoClass::Nth>) {
                    add(static_cast<std::uint64_t>(p.a));
                    add(static_cast<std::uint64_t>(p.b));
                    add(std::uint64_t{p.from_end} * 2 + std::uint64_t{p.of_type});
                } else if constexpr (std::is_same_v<P, PseudoClass::Not> ||
                                     std::is_same_v<P, PseudoClass::Is> ||
                                     std::is_same_v<P, PseudoClass::Where>) {
                    // Arguments nest at most max_selector_depth deep.
                    add(std::uint64_t{p.selectors.size()});
                    for (const Selector& argument : p.selectors) add(argument);
                } else if constexpr (std::is_same_v<P, PseudoClass::ElementState>) {
                    add(std::string_view(p.name));
                }
            },
            pseudo.value);
    }

    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t twin_hash(const Selector& s) {
    TwinHash hash;
    hash.add(s);
    return hash.value();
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
