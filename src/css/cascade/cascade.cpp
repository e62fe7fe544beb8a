// Preparation and the per-element cascade.
#include "css/cascade/cascade.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "base/compiler.h"
#include "base/per_thread.h"
#include "css/cascade/cascaded.h"
#include "css/cascade/custom_properties.h"
#include "css/cascade/custom_sets.h"
#include "css/cascade/prepared_tables.h"
#include "css/cascade/properties.h"
#include "css/reuse/flat_index.h"
#include "css/reuse/prepared_cache.h"
#include "css/reuse/short_text_hash.h"
#include "css/syntax/text.h"
#include "css/walk/stack_matcher.h"
#include "css/walk/var_results.h"

namespace tavnor::css {

namespace {

// style attributes are read under the page's sheet limits.
constexpr Limits style_attribute_limits = sheet_limits;

void for_each_word(std::string_view list, auto&& visit) {
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && text::is_ascii_space(list[at])) ++at;
        std::size_t end = at;
        while (end < list.size() && !text::is_ascii_space(list[end])) ++end;
        if (end > at) visit(list.substr(at, end - at));
        at = end;
    }
}

// What deciding one declared property's value gave: set it, erase it (back to no
// value), or keep the value the element starts with.
struct Outcome {
    enum class Kind : std::uint8_t { Set, Erase, Keep };
    std::string_view name;
    PropertyId id;  // of the name, or unknown_property
    Kind kind;
    std::string_view value;  // for Set
};

// text::trim. OPTIMIZATION: its common case inline, as decide() trims every
// declared value.
std::string_view trimmed(std::string_view s) {
    auto visible_ascii = [](char c) { return c > 0x20 && static_cast<unsigned char>(c) < 0x80; };
    if (!s.empty() && visible_ascii(s.front()) && visible_ascii(s.back())) return s;
    return text::trim(s);
}

// The CSS-wide keywords (CSS Cascading Level 4, §7.3 Explicit Defaulting), told
// apart by length first. OPTIMIZATION: decide() tests every declared value against
// all three, and few values are five or seven bytes.
enum class WideKeyword : std::uint8_t { None, Inherit, Unset, Initial };
WideKeyword wide_keyword(std::string_view value) {
    auto is = [&](const char(&word)[8]) { return std::memcmp(value.data(), word, 7) == 0; };
    if (value.size() == 7) {
        if (is("inherit")) return WideKeyword::Inherit;
        if (is("initial")) return WideKeyword::Initial;
    } else if (value.size() == 5 && std::memcmp(value.data(), "unset", 5) == 0) {
        return WideKeyword::Unset;
    }
    return WideKeyword::None;
}

// The value of one non-custom property whose declared value resolved to `resolved`
// (nothing when it did not resolve): the CSS-wide keywords take the parent's or the
// initial value (CSS Cascading Level 4, §7 Defaulting); an unresolved var() makes
// the declaration invalid at computed-value time, so that the property acts as
// `unset` (CSS Custom Properties Level 1, §3.1 Invalid Variables); any other value
// is set as it is.
Outcome decide(const Candidate& c, std::optional<std::string_view> resolved,
               const ComputedStyle* parent) {
    using Kind = Outcome::Kind;
    const std::string_view name = c.name;
    const bool inherited = c.info != nullptr && c.info->inherited;
    const std::optional<std::string_view> initial =
        c.info ? std::optional<std::string_view>(c.info->initial) : std::nullopt;
    auto from_parent = [&]() -> const Text* {
        if (parent == nullptr) return nullptr;
        return c.id != unknown_property ? parent->values.find(c.id) : parent->values.find(name);
    };
    auto set = [&](std::string_view value) { return Outcome{name, c.id, Kind::Set, value}; };
    auto initial_or_erase = [&] {
        return initial ? set(*initial) : Outcome{name, c.id, Kind::Erase, {}};
    };

    if (!resolved) {
        if (inherited) {
            if (const Text* up = from_parent()) return set(*up);
        } else if (initial) {
            return set(*initial);
        }
        return Outcome{name, c.id, Kind::Keep, {}};
    }
    const std::string_view value = trimmed(*resolved);
    switch (wide_keyword(value)) {
        case WideKeyword::Inherit: {
            const Text* up = from_parent();
            return up ? set(*up) : initial_or_erase();
        }
        case WideKeyword::Unset: {
            const Text* up = inherited ? from_parent() : nullptr;
            return up ? set(*up) : initial_or_erase();
        }
        case WideKeyword::Initial:
            return initial_or_erase();
        case WideKeyword::None:
            break;
    }
    return set(value);
}

// Whether any entry points into the owner's text.
bool points_into_any(const std::vector<PropertyMap::Entry>& entries, const std::string& owner) {
    return std::any_of(entries.begin(), entries.end(), [&](const PropertyMap::Entry& e) {
        return points_into(e.first, owner) || points_into(e.second, owner);
    });
}

// A known property an element may start with before its own declarations: a
// default, an inherited property, or both.
struct BaseProperty {
    PropertyId id;
    bool inherited;
    const PropertyMap::Entry* default_entry;  // null when not a default
};

// Every such property, in id order, which is name order.
const std::vector<BaseProperty>& base_properties() {
    static const std::vector<BaseProperty> all = [] {
        std::vector<BaseProperty> out;
        for (PropertyId id = 0; id < known_property_count; ++id) {
            const std::string_view name = known_property_names[id];
            const PropertyInfo* info = find_property(name);
            const bool inherited = info != nullptr && info->inherited;
            const auto found = std::find_if(default_values().begin(), default_values().end(),
                                            [&](const auto& e) { return e.first == name; });
            const PropertyMap::Entry* entry = found != default_values().end() ? &*found : nullptr;
            if (inherited || entry != nullptr) out.push_back(BaseProperty{id, inherited, entry});
        }
        return out;
    }();
    return all;
}

// The entry an element starts with for one base property: the parent's value of an
// inherited property, else the default, else none.
const PropertyMap::Entry* base_entry(const BaseProperty& base, const ComputedStyle* parent) {
    if (base.inherited && parent != nullptr) {
        if (const PropertyMap::Entry* up = parent->values.entry(base.id)) return up;
    }
    return base.default_entry;
}

// Whether the known base property sorts before the outcome's name.
bool base_before(PropertyId base, const Outcome& o) {
    return o.id != unknown_property ? base < o.id : name_less(known_property_names[base], o.name);
}

// The values the element starts with (inherited from the parent, else the defaults)
// overlaid by the outcomes of its declarations (sorted by name),
// in one pass into one vector of views. Every property that inherits or has a
// default is known by id, so the base needs no name comparisons. The text is
// static, in the prepared declarations, in the parent's owners, in the style
// attribute's copy or in the substitution results.
PropertyMap build_values(const ComputedStyle* parent, const std::vector<Outcome>& outcomes,
                         const TextOwner& main_owner, std::vector<TextOwner> used,
                         const TextOwner& inline_text) {
    const std::vector<BaseProperty>& bases = base_properties();
    // Scratch kept per thread: the map copies the entries into its own storage.
    struct Merged {
        std::vector<PropertyMap::Entry> entries;
    };
    base::PerThread<Merged>::Lease lease;
    Merged own;  // while the thread exits, or under another holder
    std::vector<PropertyMap::Entry>& merged = (lease.get() != nullptr ? *lease.get() : own).entries;
    merged.clear();
    PropertyMap::Slots slots = PropertyMap::no_slots();
    auto push = [&](const PropertyMap::Entry& entry, PropertyId id) {
        if (id != unknown_property) slots[id] = PropertyMap::slot_for(merged.size());
        merged.push_back(entry);
    };
    auto b = bases.begin();
    for (const Outcome& o : outcomes) {
        for (; b != bases.end() && base_before(b->id, o); ++b) {
            if (const PropertyMap::Entry* entry = base_entry(*b, parent)) push(*entry, b->id);
        }
        const bool at_base = b != bases.end() && o.id == b->id;
        switch (o.kind) {
            case Outcome::Kind::Set:
                push(PropertyMap::Entry(o.name, o.value), o.id);
                break;
            case Outcome::Kind::Erase:
                break;
            case Outcome::Kind::Keep:
                if (at_base) {
                    if (const PropertyMap::Entry* entry = base_entry(*b, parent))
                        push(*entry, o.id);
                }
                break;
        }
        if (at_base) ++b;
    }
    for (; b != bases.end(); ++b) {
        if (const PropertyMap::Entry* entry = base_entry(*b, parent)) push(*entry, b->id);
    }
    // Of the owners that may be used (the style attribute's, the parent's), only
    // those some entry points into are kept, so that no style keeps more alive than
    // it uses.
    auto keep_if_used = [&](const TextOwner& owner) {
        if (!owner || owner == main_owner) return;
        if (std::find(used.begin(), used.end(), owner) != used.end()) return;
        if (points_into_any(merged, *owner)) used.push_back(owner);
    };
    keep_if_used(inline_text);
    if (parent != nullptr) parent->values.for_each_owner(keep_if_used);
    return PropertyMap(merged, main_owner, std::move(used), slots);
}

// Calls `visit(index)` for every universal rule whose needed ancestor features the
// filter may all contain, in order. Most rules are turned down by their folded
// requirement word alone, and a rule needing nothing (`:root`, `[hidden]`, most
// universal rules) has no bits to test. OPTIMIZATION: inline in both match paths.
template <typename Visit>
TAVNOR_ALWAYS_INLINE inline void for_each_passing_universal(const Prepared& prepared,
                                                            const AncestorFilter& ancestors,
                                                            Visit&& visit) {
    const std::vector<std::uint32_t>& rules = prepared.universal;
    const std::vector<std::uint64_t>& folded_of = prepared.universal_folded;
    const std::uint64_t folded = ancestors.folded();
    for (std::size_t at = 0; at < rules.size(); ++at) {
        if ((folded_of[at] & ~folded) != 0) continue;
        const std::uint32_t index = rules[at];
        if (folded_of[at] != 0 &&
            !ancestors.may_contain_all(prepared.ancestor_requirements[index].bits)) {
            continue;
        }
        visit(index);
    }
}

}  // namespace

std::vector<CascadeSheet> page_origins(std::span<const Stylesheet> sheets) {
    std::vector<CascadeSheet> out;
    out.reserve(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out.push_back(CascadeSheet{&sheets[i], i == 0 ? Origin::UserAgent : Origin::Author});
    }
    return out;
}

Prepared::Prepared(std::span<const CascadeSheet> sheets, const MediaEnv& env)
    : Prepared(prepared_tables(sheets, env)) {}

Prepared::Prepared(std::shared_ptr<const PreparedTables> tables) noexcept
    : tables_(std::move(tables)),
      rules(tables_->rules),
      ancestor_requirements(tables_->ancestor_requirements),
      sibling_sensitive(tables_->sibling_sensitive),
      anchor_only(tables_->anchor_only),
      twins(tables_->twins),
      one_compound_rules(tables_->one_compound_rules),
      buckets(tables_->buckets),
      universal(tables_->universal),
      universal_folded(tables_->universal_folded),
      total(tables_->total),
      declarations(tables_->declarations),
      declared_names(tables_->declared_names),
      declaration_text(tables_->declaration_text) {}

Prepared::Prepared(const Prepared& other) noexcept : Prepared(other.tables_) {}

Prepared& Prepared::operator=(const Prepared& other) {
    // The views cannot be rebound, so the object is made again in place: it is
    // complete (the class is final) and not const, which lets its name and every
    // pointer to it go on naming the new one.
    if (this != &other) {
        std::destroy_at(this);
        std::construct_at(this, other);
    }
    return *this;
}

Prepared::~Prepared() = default;

std::expected<ComputedStyle, Error> Prepared::compute(const dom::Document& document,
                                                      dom::NodeId element,
                                                      const ComputedStyle* parent,
                                                      const Interaction& interaction) const {
    return compute(document, element, parent, interaction,
                   AncestorFilter::of_ancestors(document, element));
}

std::expected<ComputedStyle, Error> Prepared::compute(const dom::Document& document,
                                                      dom::NodeId element,
                                                      const ComputedStyle* parent,
                                                      const Interaction& interaction,
                                                      const AncestorFilter& ancestors) const {
    const dom::Node* node = document.find(element);
    const dom::NodeKind::Element* e = node ? node->kind.element() : nullptr;
    if (e == nullptr) return std::unexpected(Error::InvalidNode);
    Cascaded cascade(declared_names.size());
    MatchRecord record;
    struct Matched {
        std::vector<std::uint32_t> rules;
    };
    base::PerThread<Matched>::Lease lease;
    Matched own;  // while the thread exits, or under another holder
    std::vector<std::uint32_t>& matched = (lease.get() != nullptr ? *lease.get() : own).rules;
    matched.clear();
    match_rules(document, element, *e, interaction, ancestors, nullptr, matched, record);
    insert_rules(matched, cascade);
    TextOwner inline_text = add_style_attribute(*e, cascade);
    return build(cascade.sorted(), parent, inline_text);
}

void Prepared::match_rules(const dom::Document& document, dom::NodeId element,
                           const dom::NodeKind::Element& e, const Interaction& interaction,
                           const AncestorFilter& ancestors, StackMatcher* stack,
                           std::vector<std::uint32_t>& matched, MatchRecord& record) const {
    // The candidate rules of the element's buckets (its id, each of its classes in
    // order, its type), then the universal rules, matched. A rule needing an
    // ancestor feature the filter rules out could not match. Rules found under one
    // of the element's own features (anchored) are known to pass the test of that
    // feature. OPTIMIZATION: the appends check room themselves, and the vector,
    // reused from element to element, soon has room for any element's rules:
    // reserving ahead for each bucket cost more than it saved.
    if (stack == nullptr) {
        match_rules_alone(document, element, e, interaction, ancestors, matched, record);
    } else {
        match_rules_on_stack(e, ancestors, *stack, matched, record);
    }
}

void Prepared::match_rules_alone(const dom::Document& document, dom::NodeId element,
                                 const dom::NodeKind::Element& e, const Interaction& interaction,
                                 const AncestorFilter& ancestors,
                                 std::vector<std::uint32_t>& matched, MatchRecord& record) const {
    // A lone compute(): match_at answers every rule but those that are their
    // anchor's test alone, found under that feature, which match for the call
    // and the test.
    std::uint64_t steps_left = max_element_match_steps;
    auto answer = [&](std::uint32_t index, bool anchored) {
        const PreparedRule& rule = rules[index];
        if (sibling_sensitive[index]) record.sibling_sensitive = true;
        const std::uint64_t given = std::min(match_budget, steps_left);
        constexpr std::uint64_t anchor_only_steps = 2;
        if (anchored && anchor_only[index] && given >= anchor_only_steps) {
            steps_left -= anchor_only_steps;
            return true;
        }
        std::uint64_t budget = given;
        auto found = match_at(rule.selector, rule.selector.compounds.size() - 1, document, element,
                              interaction, budget);
        steps_left -= given - budget;
        return found && *found;
    };
    auto try_bucket = [&](FeatureKind kind, std::string_view name) {
        const std::span<const std::uint32_t> found =
            buckets.find(kind, feature_hash(kind, name), name);
        if (found.empty()) return;
        buckets.for_each_passing(found, ancestors, [&](std::uint32_t index) {
            if (answer(index, true)) matched.push_back(index);
        });
    };
    if (const std::string* id = e.attributes.find("id")) try_bucket(FeatureKind::Id, *id);
    // FIXME: a class word repeated in the attribute (`class="a a"`) walks its
    // bucket again, so those rules are matched and charged twice (the stack path
    // does the same, step for step). The style is the same, as the repeated
    // declarations tie; only the element's step budget runs down faster.
    if (const std::string* classes = e.attributes.find("class")) {
        for_each_word(*classes,
                      [&](std::string_view word) { try_bucket(FeatureKind::Class, word); });
    }
    try_bucket(FeatureKind::Type, e.name);
    for_each_passing_universal(*this, ancestors, [&](std::uint32_t index) {
        if (answer(index, false)) matched.push_back(index);
    });
    record.steps = max_element_match_steps - steps_left;
}

void Prepared::match_rules_on_stack(const dom::NodeKind::Element& e,
                                    const AncestorFilter& ancestors, StackMatcher& stack,
                                    std::vector<std::uint32_t>& matched,
                                    MatchRecord& record) const {
    // OPTIMIZATION: the same rules and steps as match_rules_alone, answered from the
    // stack matcher, whose top is the element. One walk's state in one
    // place: the bucket walk reaches all of it through one pointer, and setting it
    // up per element is a few stores rather than a closure of references for every
    // lambda.
    struct OnStack {
        // The answers and steps of selectors with twins that reached the matcher,
        // for the twins after them. A run that spent `steps` takes the same path
        // again with any budget of at least that many; one that ran out is not kept.
        struct Known {
            std::uint32_t twins;
            std::uint32_t steps;
            bool found;
        };

        OnStack(const Prepared& prepared, StackMatcher& stack, const AncestorFilter& ancestors,
                std::vector<std::uint32_t>& matched, MatchRecord& record)
            : prepared(prepared),
              stack(stack),
              ancestors(ancestors),
              matched(matched),
              record(record),
              top(stack.top()) {}

        const Prepared& prepared;
        StackMatcher& stack;
        const AncestorFilter& ancestors;
        std::vector<std::uint32_t>& matched;
        MatchRecord& record;
        // The rules' one-word answers are taken against this copy of the top
        // element's features, made once.
        const StackMatcher::Top top;
        std::uint64_t steps_left = max_element_match_steps;
        std::array<Known, 16> known;  // the first known_count
        std::size_t known_count = 0;

        // Whether the rule `index`, which the ancestor filter let through and the
        // one-word answers left, matches, with its steps charged. A rule that is its
        // anchor's test alone has such a word, `Always`, for the call and the test;
        // it comes here only with fewer steps left, and then runs out in the matcher
        // as in match_at. Inline at both callers: a call per candidate rule costs
        // more than most answers.
        TAVNOR_ALWAYS_INLINE bool answer(std::uint32_t index, bool anchored) {
            const PreparedRule& rule = prepared.rules[index];
            if (prepared.sibling_sensitive[index]) record.sibling_sensitive = true;
            const std::uint64_t given = std::min(match_budget, steps_left);
            const OneCompoundRules& tests = prepared.one_compound_rules;
            if (tests.answers(index) && given >= tests.most_steps(index)) {
                std::uint64_t spent = 0;
                const bool found = tests.match(index, rule.selector, stack, anchored, spent);
                steps_left -= spent;
                return found;
            }
            const std::uint32_t twin = prepared.twins[index];
            if (twin != no_twins) {
                const Known* same = nullptr;
                for (std::size_t k = 0; k < known_count && same == nullptr; ++k) {
                    if (known[k].twins == twin) same = &known[k];
                }
                if (same != nullptr && given >= same->steps) {
                    steps_left -= same->steps;
                    return same->found;
                }
            }
            std::uint64_t budget = given;
            auto found =
                stack.match(prepared.tables_->stack_rules, index, rule.selector, budget, anchored);
            steps_left -= given - budget;
            if (twin != no_twins && found && known_count < known.size()) {
                known[known_count++] =
                    Known{twin, static_cast<std::uint32_t>(given - budget), *found};
            }
            return found && *found;
        }

        // One bucket. The buckets test each needed feature once for all their rules
        // that need it. Most rules the walk lets through take fixed steps whatever
        // they answer (`.c`, `p:not(.c)`): those are answered from their one word
        // against the top element's features, with the steps left kept in a
        // register, and only the others go through answer(). A budget too small for
        // those steps is left to answer(), which then runs out as ever; the steps
        // are under match_budget, so `given` is at least them exactly when
        // steps_left is. Inline where the type's bucket, which every element has
        // and which holds the most rules, is walked, and in the loop over the
        // classes; out of line for the rare id.
        TAVNOR_ALWAYS_INLINE void bucket(FeatureKind kind, std::uint32_t hash,
                                         std::string_view name) {
            const RuleBuckets& buckets = prepared.buckets;
            const std::span<const std::uint32_t> found = buckets.find(kind, hash, name);
            if (found.empty()) return;
            std::uint64_t left = steps_left;
            const OneCompoundRules& tests = prepared.one_compound_rules;
            const PreparedRule* const rules = prepared.rules.data();
            buckets.for_each_passing(
                found, ancestors, [&] TAVNOR_ALWAYS_INLINE(std::uint32_t index) {
                    const OneCompoundRules::Fixed way = tests.anchored(index);
                    if (way.form != OneCompoundRules::Fixed::Form::None && left >= way.steps) {
                        left -= way.steps;
                        auto selector_of = [&]() -> const Selector& {
                            return rules[index].selector;
                        };
                        if (tests.holds_fixed(way, selector_of, top)) matched.push_back(index);
                        return;
                    }
                    steps_left = left;
                    if (answer(index, true)) matched.push_back(index);
                    left = steps_left;
                });
            steps_left = left;
        }

        TAVNOR_NOINLINE void bucket_out_of_line(FeatureKind kind, std::uint32_t hash,
                                                std::string_view name) {
            bucket(kind, hash, name);
        }
        TAVNOR_NOINLINE void class_buckets(std::span<const StackMatcher::HashedName> classes) {
            for (const StackMatcher::HashedName& c : classes) {
                bucket(FeatureKind::Class, c.hash, c.name);
            }
        }

        // The universal rules the filter lets through. Inline, with its loop body:
        // left to itself the compiler moved either out of line after unrelated
        // changes to this file, at a call per element or per rule.
        TAVNOR_ALWAYS_INLINE void universal() {
            const OneCompoundRules& tests = prepared.one_compound_rules;
            for_each_passing_universal(
                prepared, ancestors, [&] TAVNOR_ALWAYS_INLINE(std::uint32_t index) {
                    // As in the buckets.
                    const OneCompoundRules::Fixed way = tests.unanchored(index);
                    if (way.form != OneCompoundRules::Fixed::Form::None &&
                        steps_left >= way.steps) {
                        steps_left -= way.steps;
                        auto selector_of = [&]() -> const Selector& {
                            return prepared.rules[index].selector;
                        };
                        if (tests.holds_fixed(way, selector_of, top)) matched.push_back(index);
                        return;
                    }
                    if (answer(index, false)) matched.push_back(index);
                });
        }
    };
    OnStack walk(*this, stack, ancestors, matched, record);
    // The stack matcher has the element's features' hashes already.
    if (const std::string* id = stack.top_id()) {
        walk.bucket_out_of_line(FeatureKind::Id, stack.top_id_hash(), *id);
    }
    if (!stack.top_classes().empty()) walk.class_buckets(stack.top_classes());
    walk.bucket(FeatureKind::Type, stack.top_type_hash(), e.name);
    walk.universal();
    record.steps = max_element_match_steps - walk.steps_left;
}

std::vector<std::uint32_t> Prepared::indexed_matches(const dom::Document& document,
                                                     dom::NodeId element,
                                                     const Interaction& interaction) const {
    std::vector<std::uint32_t> matched;
    const dom::Node* node = document.find(element);
    const dom::NodeKind::Element* e = node ? node->kind.element() : nullptr;
    if (e == nullptr) return matched;
    MatchRecord record;
    match_rules_alone(document, element, *e, interaction,
                      AncestorFilter::of_ancestors(document, element), matched, record);
    std::sort(matched.begin(), matched.end());
    matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
    return matched;
}

std::vector<std::uint32_t> Prepared::walked_matches(const dom::Document& document,
                                                    dom::NodeId element,
                                                    const Interaction& interaction,
                                                    bool* within_budget) const {
    std::vector<std::uint32_t> matched;
    std::uint64_t steps = 0;
    bool ran_out = false;
    for (std::uint32_t index = 0; index < rules.size(); ++index) {
        const Selector& selector = rules[index].selector;
        std::uint64_t budget = match_budget;
        auto found = match_at(selector, selector.compounds.size() - 1, document, element,
                              interaction, budget);
        steps += match_budget - budget;
        ran_out = ran_out || !found;
        if (found && *found) matched.push_back(index);
    }
    if (within_budget != nullptr) *within_budget = !ran_out && steps <= max_element_match_steps;
    return matched;
}

void Prepared::insert_rules(const std::vector<std::uint32_t>& matched, Cascaded& cascade) const {
    for (std::uint32_t index : matched) {
        const PreparedRule& rule = rules[index];
        for (std::size_t i = 0; i < rule.declaration_count; ++i) {
            cascade.insert(candidate_of(rule, i));
        }
    }
}

Candidate Prepared::candidate_of(const PreparedRule& rule, std::size_t i) const {
    const std::size_t at = rule.first_declaration + i;
    const PreparedDeclaration& d = declarations[at];
    return Candidate{d.name,
                     d.id,
                     d.value,
                     d.name_rank,
                     static_cast<std::uint32_t>(at),
                     d.custom,
                     d.has_var,
                     d.info,
                     sheet_priority(rule, d, i)};
}

TextOwner Prepared::add_style_attribute(const dom::NodeKind::Element& e, Cascaded& cascade) const {
    std::vector<Candidate> candidates;
    const std::string* style = e.attributes.find("style");
    TextOwner inline_text =
        style_attribute_candidates(style ? *style : std::string_view{}, candidates);
    for (const Candidate& c : candidates) cascade.insert(c);
    return inline_text;
}

TextOwner Prepared::style_attribute_candidates(std::string_view style,
                                               std::vector<Candidate>& out) const {
    // The style attribute's declarations, after every sheet declaration in source
    // order (CSS Cascading Level 4, §6.1 Cascade Sorting Order, and CSS Style
    // Attributes: they win over every author rule of the same importance).
    // Its text is copied into one block the style may keep.
    std::vector<Declaration> inline_declarations;
    if (!style.empty()) {
        if (auto read = css::declarations(style, style_attribute_limits)) {
            inline_declarations = std::move(*read);
        }
    }
    TextOwner inline_text;
    if (inline_declarations.empty()) return inline_text;
    std::string text;
    for (const Declaration& d : inline_declarations) {
        text.append(physical_name(d.name));
        text.append(d.value);
    }
    inline_text = std::make_shared<const std::string>(std::move(text));
    std::size_t inline_at = 0;
    for (std::size_t i = 0; i < inline_declarations.size(); ++i) {
        const Declaration& d = inline_declarations[i];
        std::string_view name =
            std::string_view(*inline_text).substr(inline_at, physical_name(d.name).size());
        inline_at += name.size();
        std::string_view value = std::string_view(*inline_text).substr(inline_at, d.value.size());
        inline_at += value.size();
        auto ranked = std::lower_bound(declared_names.begin(), declared_names.end(), name);
        std::uint32_t rank = unranked;
        if (ranked != declared_names.end() && *ranked == name) {
            rank = static_cast<std::uint32_t>(ranked - declared_names.begin());
            name = *ranked;
        }
        out.push_back(Candidate{name, property_id(name), value, rank, inline_declaration,
                                name.starts_with("--"), value.find("var(") != std::string::npos,
                                find_property(name),
                                Priority{level_of(Origin::Author, d.important), true, Specificity{},
                                         saturating_add(total, i)}});
    }
    return inline_text;
}

std::expected<ComputedStyle, Error> Prepared::build(const std::vector<Candidate>& cascaded,
                                                    const ComputedStyle* parent,
                                                    const TextOwner& inline_text,
                                                    VarResults* var_results) const {
    ComputedStyle style;

    // Custom properties: the working set (the parent's, overlaid by the element's
    // own), cycles found and left out, the rest resolved (CSS Custom Properties
    // Level 1, §2.3 Resolving Dependency Cycles and §3 the var() notation).
    // OPTIMIZATION: an element without custom declarations of its own, whose
    // parent's values hold no var(), would find no references and resolve every
    // inherited value to itself: it takes them as they are.
    bool declares_custom =
        std::any_of(cascaded.begin(), cascaded.end(), [](const Candidate& c) { return c.custom; });
    bool inherits_plain =
        !declares_custom &&
        (parent == nullptr ||
         std::none_of(parent->custom.begin(), parent->custom.end(), [](const auto& entry) {
             return entry.second.find("var(") != std::string::npos;
         }));
    PropertyMap working;
    std::unordered_set<std::string> cyclic;
    if (inherits_plain) {
        if (parent != nullptr) style.custom = parent->custom;
    } else {
        working = custom_working_set(cascaded, parent);
        auto found = cyclic_names(working);
        if (!found) return std::unexpected(found.error());
        cyclic = std::move(*found);
    }
    VarResolver resolver(inherits_plain ? style.custom : working, cyclic);
    if (!inherits_plain) {
        ResolvedCustom resolved_set;
        for (const auto& [name, raw] : working) {
            if (cyclic.contains(name)) continue;
            auto resolved = resolver.resolve_name(name, 0);
            if (!resolved) return std::unexpected(resolved.error());
            if (*resolved) resolved_set.add(name, **resolved);
        }
        style.custom = std::move(resolved_set).finish(parent);
    }

    // Every other declared property, its var() calls substituted and its value
    // decided. Values without var() resolve to themselves, so they skip the resolver.
    struct Outcomes {
        std::vector<Outcome> list;
    };
    base::PerThread<Outcomes>::Lease lease;
    Outcomes own;  // while the thread exits, or under another holder
    std::vector<Outcome>& outcomes = (lease.get() != nullptr ? *lease.get() : own).list;
    outcomes.clear();
    std::vector<TextOwner> used;  // var() results the style points into
    for (const Candidate& c : cascaded) {
        if (c.custom) continue;
        if (!c.has_var) {
            if (c.value.size() > max_value_bytes) return std::unexpected(Error::ValueLimit);
            // Most declared values are plain text: decide() would store them trimmed.
            const std::string_view value = trimmed(c.value);
            if (wide_keyword(value) == WideKeyword::None) {
                outcomes.push_back(Outcome{c.name, c.id, Outcome::Kind::Set, value});
            } else {
                outcomes.push_back(decide(c, c.value, parent));
            }
            continue;
        }
        auto resolve = [&]() -> VarResults::Result {
            auto resolved = resolver.resolve_value(c.value, 0);
            if (!resolved) return std::unexpected(resolved.error());
            if (!*resolved) return std::optional<TextOwner>{};
            return std::make_optional<TextOwner>(
                std::make_shared<const std::string>(std::move(**resolved)));
        };
        VarResults::Result fresh;
        const VarResults::Result* resolved = nullptr;
        if (inherits_plain && var_results != nullptr) {
            resolved = var_results->find(style.custom, c.value);
            if (resolved == nullptr) resolved = &var_results->add(style.custom, c.value, resolve());
        } else {
            fresh = resolve();
            resolved = &fresh;
        }
        if (!*resolved) return std::unexpected(resolved->error());
        if (!**resolved) {
            outcomes.push_back(decide(c, std::nullopt, parent));
            continue;
        }
        // The substitution result is kept for the style, whose value may point into it.
        TextOwner made = ***resolved;
        Outcome outcome = decide(c, std::string_view(*made), parent);
        if (outcome.kind == Outcome::Kind::Set && points_into(outcome.value, *made)) {
            used.push_back(std::move(made));
        }
        outcomes.push_back(outcome);
    }
    style.values = build_values(parent, outcomes, declaration_text, std::move(used), inline_text);
    return style;
}

}  // namespace tavnor::css
