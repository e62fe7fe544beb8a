// Preparation and the per-element cascade.
#include "css/cascade.h"

#include <algorithm>
#include <limits>

#include "css/custom_properties.h"
#include "css/properties.h"
#include "css/text.h"

namespace tavnor::css {

namespace {

// style attributes are read under the page's sheet limits.
constexpr Limits style_attribute_limits = sheet_limits;

// An unsigned sum that wraps comes out smaller than either operand, and that is the test here: the
// maximum plus 1 wraps to 0, so the maximum is returned. A source position past the range
// therefore stays last instead of jumping back to the front.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

// Subtracting from 6 reverses the order of the origins for important declarations: a base of 1
// becomes 5 and a base of 2 becomes 4. As long as the bases stay below 3, every important level is
// above every normal one.
std::uint8_t level_of(Origin origin, bool important) {
    auto base = static_cast<std::uint8_t>(origin);
    return important ? static_cast<std::uint8_t>(6 - base) : base;
}

// One declaration competing for its property.
struct Candidate {
    // Both views borrow their text, so the rules' declarations and the parsed style attribute must
    // outlive the candidates.
    std::string_view name;  // physical name
    std::string_view value;
    Priority priority;
    std::uint32_t arrival;  // insertion order: a later arrival wins equal priorities
};

// The name is mapped by physical_name first, so that declarations whose names map to the same one
// compete for one property. Arrival is the size before the append (0, 1, 2 and so on), which holds
// only while nothing is removed between inserts.
void insert(std::vector<Candidate>& cascaded, std::string_view name, std::string_view value,
            const Priority& priority) {
    cascaded.push_back(
        Candidate{physical_name(name), value, priority, static_cast<std::uint32_t>(cascaded.size())});
}

// Sorts by name and keeps, for each name, the greatest priority (the latest on ties).
void keep_winners(std::vector<Candidate>& cascaded) {
    // std::sort is not stable, so arrival has to be the last key; without it, equal priorities
    // would end up in an arbitrary order.
    std::sort(cascaded.begin(), cascaded.end(), [](const Candidate& a, const Candidate& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.arrival < b.arrival;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cascaded.size(); ++i) {
        // Each name's run is sorted upwards, so only its last entry wins. With names a, a, b,
        // index 0 is skipped, index 1 moves to slot 0, index 2 moves to slot 1, and the vector
        // shrinks to 2.
        if (i + 1 < cascaded.size() && cascaded[i + 1].name == cascaded[i].name) continue;
        cascaded[kept++] = cascaded[i];
    }
    cascaded.resize(kept);
}

void for_each_word(std::string_view list, auto&& visit) {
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && text::is_ascii_space(list[at])) ++at;
        std::size_t end = at;
        while (end < list.size() && !text::is_ascii_space(list[end])) ++end;
        // Trailing spaces leave an empty range, which is not visited. Repeated words are visited
        // each time they occur.
        if (end > at) visit(list.substr(at, end - at));
        at = end;
    }
}

// Null means that no rule is filed under the key; try_rules accepts that, so callers pass the
// result straight on.
const std::vector<std::uint32_t>* bucket(const RuleIndex& index, std::string_view key) {
    auto it = index.find(key);
    return it == index.end() ? nullptr : &it->second;
}

const std::string* parent_value(const ComputedStyle* parent, std::string_view name) {
    return parent ? parent->values.find(name) : nullptr;
}

// Step 6: the element's custom properties before resolution.
PropertyMap custom_working_set(const std::vector<Candidate>& winners, const ComputedStyle* parent) {
    // Custom properties all inherit, so the set starts as a copy of the parent's resolved ones and
    // the element's winners are laid over it.
    PropertyMap working = parent ? parent->custom : PropertyMap{};
    for (const Candidate& c : winners) {
        if (!c.name.starts_with("--")) continue;
        // Trimming serves only the keyword tests; an ordinary value is stored below with its
        // spaces.
        std::string_view value = text::trim(c.value);
        if (value == "inherit" || value == "unset") {
            const std::string* inherited = parent ? parent->custom.find(c.name) : nullptr;
            if (inherited) {
                working.set(c.name, *inherited);
            } else {
                working.erase(c.name);
            }
        } else if (value == "initial") {
            // Erasing also drops the value copied from the parent, so the name is absent when
            // var() references are resolved.
            working.erase(c.name);
        } else {
            working.set(c.name, c.value);
        }
    }
    return working;
}

// Step 9 for one property whose declared value resolved to `resolved` (or did not
// resolve, when nothing).
void apply_value(ComputedStyle& style, std::string_view name,
                 const std::optional<std::string>& resolved, const ComputedStyle* parent) {
    const bool inherited = is_inherited(name);
    const std::optional<std::string_view> initial = initial_value(name);
    const std::string* from_parent = parent_value(parent, name);
    // A property without a known initial value has nothing to go back to, so it loses its entry.
    auto set_initial_or_remove = [&] {
        if (initial) {
            style.values.set(name, *initial);
        } else {
            style.values.erase(name);
        }
    };

    // This differs from `unset` below in that nothing is erased: an inherited property without a
    // parent value, or a non-inherited one without an initial value, keeps what the style already
    // holds.
    if (!resolved) {
        if (inherited && from_parent) {
            style.values.set(name, *from_parent);
        } else if (!inherited && initial) {
            style.values.set(name, *initial);
        }
        return;
    }
    std::string_view value = text::trim(*resolved);
    if (value == "inherit") {
        if (from_parent) {
            style.values.set(name, *from_parent);
        } else {
            set_initial_or_remove();
        }
    } else if (value == "unset") {
        if (inherited && from_parent) {
            style.values.set(name, *from_parent);
        } else {
            set_initial_or_remove();
        }
    } else if (value == "initial") {
        set_initial_or_remove();
    } else {
        style.values.set(name, value);
    }
}

}  // namespace

// The first sheet is taken as the user agent's and the rest as the author's, so callers must pass
// them in that order. The result points into `sheets`, which must outlive it.
std::vector<CascadeSheet> page_origins(std::span<const Stylesheet> sheets) {
    std::vector<CascadeSheet> out;
    out.reserve(sheets.size());
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        out.push_back(CascadeSheet{&sheets[i], i == 0 ? Origin::UserAgent : Origin::Author});
    }
    return out;
}

// Flattens the sheets into one prepared rule per selector and files each under exactly one bucket,
// chosen by its anchor, so that compute() tries only rules that could apply. The prepared rules
// point at the sheets' declarations, so the sheets must outlive this object.
Prepared::Prepared(std::span<const CascadeSheet> sheets, const MediaEnv& env) {
    std::unordered_map<std::string_view, bool> media_results;
    auto media_holds = [&](std::string_view condition) {
        auto [it, added] = media_results.try_emplace(condition, false);
        // Only the first use of a condition evaluates it; later rules with the same text reuse the
        // answer.
        if (added) it->second = media_matches(condition, env);
        return it->second;
    };
    std::uint64_t order = 0;
    for (const CascadeSheet& source : sheets) {
        if (source.sheet == nullptr) continue;
        for (const Rule& rule : source.sheet->rules) {
            // A rule with no media conditions passes, as all_of holds for an empty range;
            // otherwise every condition must hold.
            if (!std::all_of(rule.media.begin(), rule.media.end(), media_holds)) continue;
            auto selectors = parse_selector_list(rule.selector);
            // A selector list that does not parse drops the whole rule, and the rule then takes up
            // no source positions.
            if (!selectors) continue;
            for (Selector& selector : *selectors) {
                auto index = static_cast<std::uint32_t>(rules.size());
                rules.push_back(PreparedRule{std::move(selector), &rule.declarations, order,
                                             source.origin});
                // The anchor is read from the stored selector because the local one has been moved
                // from.
                Anchor anchor = rules.back().selector.anchor();
                switch (anchor.kind) {
                    case Anchor::Kind::Id: by_id[std::string(anchor.name)].push_back(index); break;
                    case Anchor::Kind::Class: by_class[std::string(anchor.name)].push_back(index); break;
                    case Anchor::Kind::Type: by_type[std::string(anchor.name)].push_back(index); break;
                    case Anchor::Kind::None: universal.push_back(index); break;
                }
            }
            // Advancing by the declaration count gives each declaration its own position, rule
            // order plus index. Rules of 3 and 2 declarations start at 0 and 3, and the total is
            // 5, where style attributes begin. Selectors of one list share their rule's positions.
            order = saturating_add(order, rule.declarations.size());
        }
    }
    total = order;
}

std::expected<ComputedStyle, Error> Prepared::compute(const dom::Document& document,
                                                      dom::NodeId element,
                                                      const ComputedStyle* parent,
                                                      const Interaction& interaction) const {
    const dom::Node* node = document.find(element);
    const dom::NodeKind::Element* e = node ? node->kind.element() : nullptr;
    if (e == nullptr) return std::unexpected(Error::InvalidNode);

    // Steps 1 and 2: the candidate rules of the element's buckets, matched.
    std::vector<Candidate> cascaded;
    // Adds every declaration of each matching rule. A rule listed with two matching selectors adds
    // its declarations twice, and keep_winners settles it by specificity.
    auto try_rules = [&](const std::vector<std::uint32_t>* indexes) {
        if (indexes == nullptr) return;
        for (std::uint32_t index : *indexes) {
            const PreparedRule& rule = rules[index];
            // Each rule gets a fresh budget, so a costly selector cannot use up another's. An
            // error from match_at counts as no match.
            std::uint64_t budget = match_budget;
            auto matched = match_at(rule.selector, rule.selector.compounds.size() - 1, document,
                                    element, interaction, budget);
            if (!matched || !*matched) continue;
            const std::vector<Declaration>& declared = *rule.declarations;
            for (std::size_t i = 0; i < declared.size(); ++i) {
                const Declaration& d = declared[i];
                insert(cascaded, d.name, d.value,
                       Priority{level_of(rule.origin, d.important), false, rule.selector.specificity,
                                saturating_add(rule.order, i)});
            }
        }
    };
    if (const std::string* id = e->attributes.find("id")) try_rules(bucket(by_id, *id));
    if (const std::string* classes = e->attributes.find("class")) {
        // A repeated class word tries its bucket again; the extra candidates tie with the first
        // ones and carry the same values, so the style does not change.
        for_each_word(*classes, [&](std::string_view word) { try_rules(bucket(by_class, word)); });
    }
    // The type bucket is looked up in ASCII lowercase, and the name is converted only when it
    // holds a capital.
    if (std::any_of(e->name.begin(), e->name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        try_rules(bucket(by_type, text::ascii_lowercase(e->name)));
    } else {
        try_rules(bucket(by_type, e->name));
    }
    try_rules(&universal);

    // Step 3: the style attribute, after every sheet declaration in source order.
    std::vector<Declaration> inline_declarations;
    // A style attribute that fails to parse adds nothing, and the element keeps its sheet
    // declarations. The vector is declared outside this block because the candidates view its text
    // until the end.
    if (const std::string* style = e->attributes.find("style")) {
        if (auto read = declarations(*style, style_attribute_limits)) {
            inline_declarations = std::move(*read);
        }
    }
    for (std::size_t i = 0; i < inline_declarations.size(); ++i) {
        const Declaration& d = inline_declarations[i];
        insert(cascaded, d.name, d.value,
               Priority{level_of(Origin::Author, d.important), true, Specificity{},
                        saturating_add(total, i)});
    }
    // Must follow the last insert: the steps below rely on one candidate per name.
    keep_winners(cascaded);

    // Step 5: defaults, then what the parent passes down.
    ComputedStyle style;
    style.values = default_values();
    if (parent) {
        for (const auto& [name, value] : parent->values) {
            // Only inherited properties overwrite the defaults; declared values come later, in
            // step 9, and so replace both.
            if (is_inherited(name)) style.values.set(name, value);
        }
    }

    // Steps 6 to 8: custom properties.
    PropertyMap working = custom_working_set(cascaded, parent);
    auto cyclic = cyclic_names(working);
    if (!cyclic) return std::unexpected(cyclic.error());
    VarResolver resolver(working, *cyclic);
    for (const auto& [name, raw] : working) {
        // Names in a cycle get no entry in the computed style.
        if (cyclic->contains(name)) continue;
        auto resolved = resolver.resolve_name(name, 0);
        // The two layers of the result differ: an error abandons the whole element, while an empty
        // value only leaves this property out.
        if (!resolved) return std::unexpected(resolved.error());
        if (*resolved) style.custom.set(name, **resolved);
    }

    // Step 9: every other declared property.
    for (const Candidate& c : cascaded) {
        if (c.name.starts_with("--")) continue;
        auto resolved = resolver.resolve_value(c.value, 0);
        if (!resolved) return std::unexpected(resolved.error());
        apply_value(style, c.name, *resolved, parent);
    }
    return style;
}

// Preorder puts each parent before its children, so a parent's style is already in the map when a
// child looks it up. If the traversal fails, the map is returned empty.
std::unordered_map<dom::NodeId, ComputedStyle> compute_styles(const Prepared& prepared,
                                                              const dom::Document& document,
                                                              const Interaction& interaction) {
    std::unordered_map<dom::NodeId, ComputedStyle> styles;
    auto order = document.preorder(document.root());
    if (!order) return styles;
    styles.reserve(order->size());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const ComputedStyle* parent_style = nullptr;
        if (node->parent) {
            auto it = styles.find(*node->parent);
            // The pointer stays valid through the emplace below, since unordered_map does not move
            // its elements when it grows.
            if (it != styles.end()) parent_style = &it->second;
        }
        if (node->kind.element() != nullptr) {
            // The root element computes without a parent style: the document node's
            // style is empty and has nothing to pass on.
            const dom::NodeKind* parent_kind = node->parent ? document.kind(*node->parent) : nullptr;
            bool under_element = parent_kind != nullptr && parent_kind->element() != nullptr;
            auto computed = prepared.compute(document, id, under_element ? parent_style : nullptr,
                                             interaction);
            // An element that fails gets an empty style and the walk goes on; its children then
            // find nothing to inherit and start from the defaults.
            styles.emplace(id, computed ? std::move(*computed) : ComputedStyle{});
        } else {
            // Nodes that are not elements, such as text, take a copy of their parent's whole
            // style, including properties that do not inherit.
            styles.emplace(id, parent_style ? *parent_style : ComputedStyle{});
        }
    }
    return styles;
}

}  // namespace tavnor::css
