#include "css/reuse/selector_facts.h"

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <variant>

#include "css/reuse/short_text_hash.h"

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
    void add(const std::string& text) { add(std::string_view(text)); }
    void add(std::string_view text) {
        // Up to 16 bytes the short hash reads them all; longer texts are hashed
        // byte by byte, so that no part of them is left out.
        if (text.size() <= 16) {
            add(short_text_hash(text));
            return;
        }
        std::uint64_t fnv = 0xCBF29CE484222325ull;
        for (char c : text) fnv = (fnv ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
        add(std::uint64_t{text.size()});
        add(fnv);
    }

    // The specificity follows from the simple selectors, so it is left out.
    void add(const Selector& s) {
        for (std::size_t k = 0; k < s.compounds.size(); ++k) {
            const Compound& compound = s.compounds[k];
            add(std::uint64_t{compound.size()} << 8 |
                (k == 0 ? 0xFF : static_cast<std::uint8_t>(s.links[k - 1])));
            for (const Simple& simple : compound) add(simple);
        }
    }

  private:
    void add(const Simple& simple) {
        add(std::uint64_t{simple.value.index()});
        // Names are most of what selectors test.
        if (const auto* type = std::get_if<Simple::Type>(&simple.value)) return add(type->name);
        if (const auto* c = std::get_if<Simple::Class>(&simple.value)) return add(c->name);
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
