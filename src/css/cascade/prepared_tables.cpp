// Preparing sheets: media conditions evaluated, selectors borrowed or parsed, rules
// indexed, declarations prepared.
#include "css/cascade/prepared_tables.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "css/cascade/cascaded.h"
#include "css/cascade/properties.h"
#include "css/reuse/flat_index.h"
#include "css/reuse/short_text_hash.h"

namespace tavnor::css {

namespace {

// Prepared::twins: rules with equal selectors get one number; the others none.
// Only rules with the same hash (SelectorFacts::twin_hash, one per rule) are
// compared whole. Each selector first seen is chained to the one before it with
// the same hash.
std::vector<std::uint32_t> number_twins(const std::vector<PreparedRule>& rules,
                                        const std::vector<std::uint64_t>& hashes) {
    std::vector<std::uint32_t> twins(rules.size(), Prepared::no_twins);
    FlatIndex latest;
    latest.reserve(rules.size());  // most selectors are new
    std::vector<std::uint32_t> before(rules.size(), FlatIndex::none);
    std::uint32_t groups = 0;
    for (std::uint32_t r = 0; r < rules.size(); ++r) {
        const Selector& s = rules[r].selector;
        for (std::uint32_t other = latest.find(hashes[r]); other != FlatIndex::none;
             other = before[other]) {
            if (rules[other].selector != s) continue;
            if (twins[other] == Prepared::no_twins) twins[other] = groups++;
            twins[r] = twins[other];
            break;
        }
        if (twins[r] == Prepared::no_twins) before[r] = latest.exchange(hashes[r], r);
    }
    return twins;
}

}  // namespace

PreparedTables::PreparedTables(std::span<const CascadeSheet> sheets, const MediaEnv& env) {
    std::unordered_map<std::string_view, bool> media_results;
    std::unordered_map<std::string_view, std::uint32_t> first_seen;  // declared name numbers
    // What each written name stands for, looked up once: sheets repeat a few dozen
    // names thousands of times.
    struct WrittenName {
        std::string_view written;
        std::string_view physical;
        const PropertyInfo* info = nullptr;
        PropertyId id = unknown_property;
        std::uint32_t number = 0;  // in first_seen
    };
    // Found by a hash of a few of their bytes, as each is looked up for every
    // declaration; every hit compares the whole name.
    std::vector<WrittenName> written_names;
    std::vector<std::uint32_t> written_before;  // by name: the one before with its hash
    FlatIndex written_by_hash;
    auto written_name = [&](std::string_view written) -> const WrittenName& {
        const std::uint64_t hash = short_text_hash(written);
        for (std::uint32_t at = written_by_hash.find(hash); at != FlatIndex::none;
             at = written_before[at]) {
            if (same_short_text(written_names[at].written, written)) return written_names[at];
        }
        std::string_view name = physical_name(written);
        // Numbered in order of first appearance; ranked after the last rule.
        auto [seen, first] =
            first_seen.try_emplace(name, static_cast<std::uint32_t>(declared_names.size()));
        if (first) declared_names.push_back(name);
        written_before.push_back(
            written_by_hash.exchange(hash, static_cast<std::uint32_t>(written_names.size())));
        written_names.push_back(
            WrittenName{written, name, find_property(name), property_id(name), seen->second});
        return written_names.back();
    };
    auto media_holds = [&](std::string_view condition) {
        auto [it, added] = media_results.try_emplace(condition, false);
        if (added) {
            it->second = media_matches(condition, env);
            media.push_back(MediaOutcome{std::string(condition), it->second});
        }
        return it->second;
    };
    std::vector<std::uint64_t> twin_hashes;  // one per rule
    std::uint64_t order = 0;
    for (const CascadeSheet& source : sheets) {
        if (source.sheet == nullptr) continue;
        for (const Rule& rule : source.sheet->rules) {
            if (!std::all_of(rule.media.begin(), rule.media.end(), media_holds)) continue;
            // An oversized list is dropped before it is parsed. Every part takes at
            // least two bytes with its comma, so only long lists need counting.
            const std::size_t room = max_prepared_selectors - rules.size();
            if (rule.selector.size() / 2 + 1 > room) {
                auto parts = selector_list(rule.selector);
                if (!parts || parts->size() > room) continue;
            }
            SelectorLoan loan;
            auto selectors = borrow_selector_list(rule.selector, loan);
            if (!selectors) continue;
            std::size_t first_declaration = declarations.size();
            for (const Declaration& d : rule.declarations) {
                const WrittenName& w = written_name(d.name);
                declarations.push_back(PreparedDeclaration{
                    w.physical, d.value, w.number, d.important, w.physical.starts_with("--"),
                    d.value.find("var(") != std::string::npos, w.info, w.id});
            }
            const std::size_t first_rule = rules.size();
            // What each selector alone gives, kept with the list when it came from the
            // cache and derived here otherwise.
            const std::vector<SelectorFacts>* facts = cached_selector_facts(loan, *selectors);
            for (Selector& selector : *selectors) {
                auto index = static_cast<std::uint32_t>(rules.size());
                rules.push_back(PreparedRule{std::move(selector), order, source.origin,
                                             first_declaration, rule.declarations.size()});
                const SelectorFacts& of = facts != nullptr ? (*facts)[index - first_rule]
                                                           : facts_of(rules.back().selector);
                ancestor_requirements.push_back(of.ancestors);
                sibling_sensitive.push_back(of.sibling_sensitive ? 1 : 0);
                anchor_only.push_back(of.anchor_only ? 1 : 0);
                twin_hashes.push_back(of.twin_hash);
                Anchor anchor = rules.back().selector.anchor();
                switch (anchor.kind) {
                    case Anchor::Kind::Id:
                        buckets.add(FeatureKind::Id, anchor.name, index);
                        break;
                    case Anchor::Kind::Class:
                        buckets.add(FeatureKind::Class, anchor.name, index);
                        break;
                    case Anchor::Kind::Type:
                        buckets.add(FeatureKind::Type, anchor.name, index);
                        break;
                    case Anchor::Kind::None:
                        universal.push_back(index);
                        break;
                }
            }
            // The moved-from list is kept to take its selectors back: giving them
            // back then allocates nothing.
            if (loan.entry != nullptr) {
                borrowed_.push_back(BorrowedList{loan, first_rule, std::move(*selectors)});
            }
            order = saturating_add(order, rule.declarations.size());
        }
    }
    total = order;
    buckets.finish();
    buckets.set_requirements(
        [&](std::uint32_t rule) { return ancestor_requirements[rule].features(); });
    universal_folded.reserve(universal.size());
    for (std::uint32_t rule : universal) {
        universal_folded.push_back(ancestor_requirements[rule].folded);
    }
    // Once every rule is in place: the tests point into the selectors.
    for (const PreparedRule& rule : rules) one_compound_rules.add(rule.selector);
    // Only the rules the matcher is asked about: the subject tests answer the others,
    // and the anchor-only ones need no test. Should one of those still reach it (a
    // budget too small for the subject tests' steps), it goes to match_at, which
    // answers with the same steps.
    // A rule with an equal selector before it (`main section p` over several blocks)
    // takes that one's compiled form.
    twins = number_twins(rules, twin_hashes);
    std::vector<std::uint32_t> first_twin;  // by twin number: the first rule with it
    for (std::uint32_t r = 0; r < rules.size(); ++r) {
        if (one_compound_rules.answers(r) || anchor_only[r]) continue;
        const std::uint32_t twin = twins[r];
        if (twin == Prepared::no_twins) {
            stack_rules.add(r, rules[r].selector);
            continue;
        }
        if (twin >= first_twin.size()) first_twin.resize(twin + 1, Prepared::no_twins);
        if (first_twin[twin] == Prepared::no_twins) {
            first_twin[twin] = r;
            stack_rules.add(r, rules[r].selector);
        } else {
            stack_rules.share(r, first_twin[twin]);
        }
    }
    keep_declaration_text();

    // Replace first-appearance numbers by positions in name order.
    std::vector<std::uint32_t> by_name(declared_names.size());
    for (std::uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
    std::sort(by_name.begin(), by_name.end(), [&](std::uint32_t a, std::uint32_t b) {
        return declared_names[a] < declared_names[b];
    });
    std::vector<std::uint32_t> rank_of(declared_names.size());
    for (std::uint32_t rank = 0; rank < by_name.size(); ++rank) rank_of[by_name[rank]] = rank;
    for (PreparedDeclaration& d : declarations) d.name_rank = rank_of[d.name_rank];
    std::sort(declared_names.begin(), declared_names.end());
    packed = pack_priorities(rules, declarations, total, declared_names.size());
}

PreparedTables::~PreparedTables() {
    for (BorrowedList& list : borrowed_) {
        for (std::size_t i = 0; i < list.selectors.size(); ++i) {
            list.selectors[i] = std::move(rules[list.first_rule + i].selector);
        }
        give_back_selector_list(list.loan, std::move(list.selectors));
    }
}

void PreparedTables::keep_declaration_text() {
    // Each name once (every declaration of it points to the same bytes), then
    // every value; declarations still number their names by first appearance.
    // Sized once and filled by plain copies: a sheet has thousands of short values.
    std::size_t bytes = 0;
    for (std::string_view name : declared_names) bytes += name.size();
    for (const PreparedDeclaration& d : declarations) bytes += d.value.size();
    std::string text(bytes, '\0');
    std::vector<std::size_t> name_at, value_at;
    name_at.reserve(declared_names.size());
    value_at.reserve(declarations.size());
    std::size_t at = 0;
    auto copy = [&](std::string_view part) {
        if (!part.empty()) std::memcpy(text.data() + at, part.data(), part.size());
        at += part.size();
    };
    for (std::string_view name : declared_names) {
        name_at.push_back(at);
        copy(name);
    }
    for (const PreparedDeclaration& d : declarations) {
        value_at.push_back(at);
        copy(d.value);
    }
    declaration_text = std::make_shared<const std::string>(std::move(text));
    const std::string_view kept(*declaration_text);
    for (std::size_t i = 0; i < declared_names.size(); ++i) {
        declared_names[i] = kept.substr(name_at[i], declared_names[i].size());
    }
    for (std::size_t i = 0; i < declarations.size(); ++i) {
        PreparedDeclaration& d = declarations[i];
        d.name = declared_names[d.name_rank];
        d.value = kept.substr(value_at[i], d.value.size());
    }
}

}  // namespace tavnor::css
