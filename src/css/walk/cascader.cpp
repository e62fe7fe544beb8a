#include "css/walk/cascader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/compiler.h"
#include "base/per_thread.h"
#include "css/cascade/cascaded.h"
#include "css/cascade/custom_properties.h"
#include "css/cascade/prepared_tables.h"
#include "css/cascade/properties.h"
#include "css/reuse/short_text_hash.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

// The memo and interning tables compare whole keys on every hit, so this only has
// to spread keys well, and it runs for every matched rule and every style entry:
// a multiply, and a fold of the high half into the low one so that every input bit
// reaches every output bit within two rounds.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 32);
}

// A hash of the text's length and first (or, when short, edge) bytes: enough to tell most styles
// apart, and equal styles always hash alike; intern() compares the whole text.
std::uint64_t mix_text(std::uint64_t hash, std::string_view text) {
    // Short texts are read as two overlapping halves (or three bytes) instead of
    // byte by byte: most values are a few bytes long.
    std::uint64_t head = 0;
    const char* at = text.data();
    const std::size_t size = text.size();
    if (size >= 8) {
        std::memcpy(&head, at, 8);
    } else if (size >= 4) {
        std::uint32_t first = 0, last = 0;
        std::memcpy(&first, at, 4);
        std::memcpy(&last, at + size - 4, 4);
        head = std::uint64_t{first} | std::uint64_t{last} << 32;
    } else if (size > 0) {
        head = std::uint64_t{static_cast<unsigned char>(at[0])} |
               std::uint64_t{static_cast<unsigned char>(at[size / 2])} << 8 |
               std::uint64_t{static_cast<unsigned char>(at[size - 1])} << 16;
    }
    return mix(hash, head ^ (static_cast<std::uint64_t>(text.size()) << 56));
}

// Whether two elements have the same name and attributes, as the element's
// operator== would say. Names and most values are short: compared by words inline,
// not by a call into memcmp for each.
bool same_name_and_attributes(const dom::NodeKind::Element& a, const dom::NodeKind::Element& b) {
    if (!same_short_text(a.name, b.name) || a.attributes.size() != b.attributes.size()) {
        return false;
    }
    return std::equal(a.attributes.begin(), a.attributes.end(), b.attributes.begin(),
                      [](const dom::Attribute& x, const dom::Attribute& y) {
                          return same_short_text(x.name, y.name) &&
                                 same_short_text(x.value, y.value);
                      });
}

// A hash of a storage address, for the table of results by their values' storage.
std::uint64_t identity_hash(const void* identity) {
    return mix(0x2545F4914F6CDD1Dull, reinterpret_cast<std::uintptr_t>(identity));
}

// The known properties a child takes from its parent, in id order.
const std::vector<PropertyId>& inherited_properties() {
    static const std::vector<PropertyId> all = [] {
        std::vector<PropertyId> out;
        for (PropertyId id = 0; id < known_property_count; ++id) {
            const PropertyInfo* info = find_property(known_property_names[id]);
            if (info != nullptr && info->inherited) out.push_back(id);
        }
        return out;
    }();
    return all;
}

std::uint64_t content_hash(const ComputedStyle& style) {
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const PropertyMap* map : {&style.values, &style.custom}) {
        hash = mix(hash, map->size());
        // Values only: styles with the same values under different names are rare,
        // and intern() compares whole styles anyway.
        for (const auto& entry : *map) hash = mix_text(hash, entry.second);
    }
    return hash;
}

}  // namespace

// The storage of a walk's tables, empty, between one Cascader of the thread and
// the next.
struct Cascader::Spare {
    bool held = false;  // a walk gave its tables back and none took them since
    Memo by_rules;
    Memo by_winners;
    std::vector<std::expected<ComputedStyle, Error>> results;
    FlatIndex interned_by_hash;
    std::vector<std::uint32_t> interned_next;
    FlatIndex results_by_values;
    std::vector<std::uint32_t> same_values_hash;
    std::vector<std::uint32_t> lineage_by_result;
    std::vector<std::uint32_t> lineage_first;
    std::vector<std::uint32_t> lineage_before;
    FlatIndex lineages_by_hash;
};

// Null once the thread's spare is destroyed at thread exit: a Cascader that
// outlives it (a static one) then neither takes nor gives back.
Cascader::Spare* Cascader::thread_spare() {
    return base::PerThread<Spare>::get();
}

template <class Visit>
void Cascader::for_each_spare_table(Spare& spare, Visit&& visit) {
    visit(by_rules_, spare.by_rules);
    visit(by_winners_, spare.by_winners);
    visit(results_, spare.results);
    visit(interned_by_hash_, spare.interned_by_hash);
    visit(interned_next_, spare.interned_next);
    visit(results_by_values_, spare.results_by_values);
    visit(same_values_hash_, spare.same_values_hash);
    visit(lineage_by_result_, spare.lineage_by_result);
    visit(lineage_first_, spare.lineage_first);
    visit(lineage_before_, spare.lineage_before);
    visit(lineages_by_hash_, spare.lineages_by_hash);
}

namespace {

template <class T>
std::size_t bytes_of(const std::vector<T>& table) {
    return table.capacity() * sizeof(T);
}
template <class T>
std::size_t bytes_of(const T& table) {
    return table.bytes();
}

}  // namespace

Cascader::Cascader(const Prepared& prepared, const dom::Document& document,
                   const Interaction& interaction, StyleReuse reuse)
    : prepared_(prepared),
      document_(document),
      interaction_(interaction),
      reuse_(reuse),
      matcher_(document, interaction),
      keys_(prepared.tables_->packed) {
    Spare* spare = thread_spare();
    if (spare == nullptr || !spare->held) return;
    for_each_spare_table(*spare, [](auto& mine, auto& kept) { std::swap(mine, kept); });
    spare->held = false;
}

Cascader::~Cascader() {
    Spare* spare = thread_spare();
    // Another Cascader of the thread may have given its tables back already; a
    // thread keeps one walk's.
    if (spare == nullptr || spare->held) return;
    std::size_t bytes = 0;
    for_each_spare_table(*spare, [&](auto& mine, auto&) { bytes += bytes_of(mine); });
    if (bytes > max_spare_bytes) return;
    for_each_spare_table(*spare, [](auto& mine, auto& kept) {
        mine.clear();
        std::swap(mine, kept);
    });
    spare->held = true;
}

Cascader::Parent Cascader::identity_of(const ComputedStyle* parent) {
    if (parent == nullptr) return Parent{};
    return Parent{parent->values.identity(), parent->custom.identity(), true};
}

std::expected<ComputedStyle, Error> Cascader::compute(dom::NodeId element,
                                                      const ComputedStyle* parent) {
    const dom::Node* node = document_.find(element);
    const dom::NodeKind::Element* e = node ? node->kind.element() : nullptr;
    if (e == nullptr) return std::unexpected(Error::InvalidNode);

    close_to_parent_of(*node);
    const std::size_t up_at = open_.size();  // 0: no open parent
    Open* up = up_at ? &open_[up_at - 1] : nullptr;
    const AncestorFilter ancestors =
        up ? up->with_self : AncestorFilter::of_ancestors(document_, element);
    // Without an open parent, every element ancestor is open only when there is none.
    auto no_element_parent = [&] {
        const dom::NodeKind* parent_kind = node->parent ? document_.kind(*node->parent) : nullptr;
        return parent_kind == nullptr || parent_kind->element() == nullptr;
    };
    const bool ancestors_open = up ? up->ancestors_open : no_element_parent();
    const Parent parent_identity = identity_of(parent);
    const bool reuse = reuse_ == StyleReuse::SiblingsAndMemo;
    const Sibling* sibling =
        up != nullptr && reuse ? like_sibling(*up, parent_identity, *e) : nullptr;

    // The element opens before it is matched: the stack matcher matches its top.
    matcher_.push(element, *e, ancestors_open);
    // Made in place: an Open is some 150 bytes, and every element makes one.
    matcher_.add_top_to(open_.emplace_back(element, node, ancestors, ancestors_open).with_self);
    const Noted noted{e, up_at != 0, parent_identity};

    // The earlier sibling with the same name and attributes, under the same parent
    // style, matched every rule it tested exactly as this element would: none of
    // them looks at position, children or interaction state. Its style is this
    // one, and it stays the one a later sibling finds.
    if (sibling != nullptr) {
        const std::uint64_t steps = sibling->steps;
        const std::uint32_t shared = sibling->result;
        counts_.match_steps += steps;
        ++counts_.shared_with_sibling;
        note_result(noted, steps, none);
        open_.back().handed = shared;
        return results_[shared];
    }

    MatchRecord record;
    matched_.clear();
    prepared_.match_rules(document_, element, *e, interaction_, ancestors, &matcher_, matched_,
                          record);
    counts_.match_steps += record.steps;
    const InlineStyle* style = inline_style_for(*e);
    if (!reuse || (style != nullptr && !inline_joins_winners(*style))) {
        ++counts_.built;
        note_result(noted, record.steps, none);
        return build_from_matched(parent, style, reuse);
    }
    const std::uint32_t result =
        memoized_result(parent, style, memo_keys_of(parent, parent_identity, up_at));
    // An element with a style attribute never lends its style to a sibling.
    note_result(noted, record.steps, style || record.sibling_sensitive ? none : result);
    open_.back().handed = result;
    return results_[result];
}

void Cascader::close_to_parent_of(const dom::Node& node) {
    while (!open_.empty() && (!node.parent || open_.back().id != *node.parent)) {
        shareable_children_.erase(
            shareable_children_.begin() + static_cast<std::ptrdiff_t>(open_.back().children_first),
            shareable_children_.end());
        open_.pop_back();
        matcher_.pop();
    }
}

const Cascader::Sibling* Cascader::like_sibling(const Open& up, const Parent& parent_identity,
                                                const dom::NodeKind::Element& e) const {
    const Sibling* const begin = shareable_children_.data();
    const Sibling* const end = begin + shareable_children_.size();
    const Sibling* const first = std::max(
        begin + up.children_first, end - std::min<std::ptrdiff_t>(end - begin, siblings_compared));
    for (const Sibling* earlier = end; earlier != first;) {
        --earlier;
        if (earlier->parent == parent_identity && same_name_and_attributes(*earlier->element, e)) {
            return earlier;
        }
    }
    return nullptr;
}

void Cascader::note_result(const Noted& noted, std::uint64_t steps,
                           std::uint32_t shareable_result) {
    if (noted.under_open_parent && shareable_result != none) {
        shareable_children_.push_back(
            Sibling{noted.element, noted.parent_identity, steps, shareable_result});
    }
    open_.back().children_first = shareable_children_.size();
}

const Cascader::InlineStyle* Cascader::inline_style_for(const dom::NodeKind::Element& e) {
    // The stack matcher noted, as it opened the element, whether it has attributes
    // besides id and class: most elements have none, and so no style attribute.
    const std::string* text =
        matcher_.top_has_other_attributes() ? e.attributes.find("style") : nullptr;
    if (text == nullptr) return nullptr;
    const InlineStyle* style = &inline_style_of(*text);
    if (!winner_tables_sized_) size_winner_tables();
    return style;
}

std::expected<ComputedStyle, Error> Cascader::build_from_matched(const ComputedStyle* parent,
                                                                 const InlineStyle* style,
                                                                 bool reuse) {
    Cascaded cascade(prepared_.declared_names.size());
    prepared_.insert_rules(matched_, cascade);
    const TextOwner* inline_text = nullptr;
    if (style != nullptr) {
        for (const Candidate& c : style->candidates) cascade.insert(c);
        inline_text = &style->text;
    }
    return prepared_.build(cascade.sorted(), parent, inline_text ? *inline_text : TextOwner{},
                           reuse ? &var_results_ : nullptr);
}

// The style follows from the parent's style and the matched rules (with the
// style attribute's text, when there is one), and more loosely from the
// winning declarations (by name and value), which several sets of rules can
// give. A style attribute is not remembered by its rules: its elements are few.
// The memos know the parent by its lineage, and a style built under it is kept
// under the lineage unless building it read past the lineage (then under the
// parent's storage, where a lookup by lineage that missed looks too).
Cascader::MemoKeys Cascader::memo_keys_of(const ComputedStyle* parent,
                                          const Parent& parent_identity, std::size_t up_at) {
    MemoKeys keys{parent_identity, parent_identity, false, false};
    if (parent != nullptr) {
        std::uint32_t lineage = none;
        if (up_at != 0 && open_[up_at - 1].lineage_parent == parent_identity) {
            lineage = open_[up_at - 1].parent_lineage;
        } else {
            // The parent element's own result, when it is the style given, else a
            // search of the results by storage.
            const std::uint32_t handed = up_at != 0 ? open_[up_at - 1].handed : none;
            const std::expected<ComputedStyle, Error>* given =
                handed != none ? &results_[handed] : nullptr;
            lineage = given != nullptr && given->has_value() &&
                              (*given)->values.identity() == parent_identity.values &&
                              (*given)->custom.identity() == parent_identity.custom
                          ? lineage_of(handed)
                          : lineage_of_parent(*parent);
            if (up_at != 0) {
                open_[up_at - 1].lineage_parent = parent_identity;
                open_[up_at - 1].parent_lineage = lineage;
            }
        }
        if (lineage != none) keys.memo_parent = Parent{nullptr, nullptr, true, lineage};
    }
    // A parent known by its lineage is one of results_, which holds its storage for
    // the walk already: only another parent needs keeping.
    keys.parent_held = keys.memo_parent.lineage != none;
    keys.also_by_storage = any_read_past_lineage_ && !(keys.memo_parent == parent_identity);
    return keys;
}

std::uint32_t Cascader::find_in(const Memo& memo, const MemoKeys& keys,
                                std::span<const std::uint32_t> key, std::uint64_t& hash,
                                bool& past_lineage) const {
    std::uint32_t found = memo.find(keys.memo_parent, key, hash);
    past_lineage = false;
    if (found == none && keys.also_by_storage) {
        std::uint64_t by_storage = 0;
        found = memo.find(keys.parent_identity, key, by_storage);
        past_lineage = found != none;
    }
    return found;
}

std::uint32_t Cascader::memoized_result(const ComputedStyle* parent, const InlineStyle* style,
                                        const MemoKeys& keys) {
    std::uint64_t rules_hash = 0;
    bool past_lineage = false;
    std::uint32_t result =
        style ? none : find_in(by_rules_, keys, matched_, rules_hash, past_lineage);
    if (result != none) {
        ++counts_.reused;
        return result;
    }
    pick_winners(parent, style);
    std::uint64_t winners_hash = 0;
    result = find_in(by_winners_, keys, winners_key(), winners_hash, past_lineage);
    if (result != none) {
        ++counts_.reused;
    } else {
        gather_winning_candidates(style);
        // Asked before interning: an equal style kept before may share another
        // parent's custom properties, under which the substitutions differ.
        auto built =
            prepared_.build(candidates_, parent, style ? style->text : TextOwner{}, &var_results_);
        past_lineage = built && read_past_lineage(*built);
        result = intern(std::move(built));
        any_read_past_lineage_ = any_read_past_lineage_ || past_lineage;
        if (!keys.parent_held) keep_parent(keys.parent_identity, parent);
        if (past_lineage) winners_hash = Memo::hash_of(keys.parent_identity, winners_key());
        by_winners_.add(past_lineage ? keys.parent_identity : keys.memo_parent, winners_key(),
                        winners_hash, result);
        ++counts_.built;
    }
    if (!keys.parent_held) keep_parent(keys.parent_identity, parent);
    if (style == nullptr) {
        if (past_lineage) rules_hash = Memo::hash_of(keys.parent_identity, matched_);
        by_rules_.add(past_lineage ? keys.parent_identity : keys.memo_parent, matched_, rules_hash,
                      result);
    }
    return result;
}

void Cascader::pick_winners(const ComputedStyle* parent, const InlineStyle* style) {
    if (style != nullptr || (keys_.packed && winner_tables_sized_)) {
        select_packed_winners(parent, style);  // the usual case: one call
    } else {
        select_winners(parent);
    }
}

void Cascader::gather_winning_candidates(const InlineStyle* style) {
    candidates_.clear();
    auto add_candidate = [&](std::uint32_t rule_index, std::uint32_t declaration) {
        const PreparedRule& rule = prepared_.rules[rule_index];
        candidates_.push_back(prepared_.candidate_of(rule, declaration - rule.first_declaration));
    };
    if (keys_.packed && leaders_in_lead_at_) {
        for (std::uint64_t bits = leaders_present_; bits != 0; bits &= bits - 1) {
            const std::uint32_t at = lead_at_[static_cast<std::size_t>(std::countr_zero(bits))];
            add_candidate(keys_.keys[at].rule, keys_.declaration_of_key[at]);
        }
    } else if (keys_.packed) {
        for (std::size_t i = 0; i < leader_count_; ++i) {
            const std::uint32_t at = leader_at_[i];
            if ((at & style_candidate_bit) != 0) {
                candidates_.push_back(style->candidates[at & ~style_candidate_bit]);
            } else {
                add_candidate(keys_.keys[at].rule, keys_.declaration_of_key[at]);
            }
        }
    } else {
        for (const Winner& w : leaders_) add_candidate(w.rule, w.declaration);
    }
}

const Cascader::InlineStyle& Cascader::inline_style_of(std::string_view style) {
    auto found = inline_styles_.find(style);
    if (found != inline_styles_.end()) return found->second;
    InlineStyle read;
    read.text = prepared_.style_attribute_candidates(style, read.candidates);
    read.number = static_cast<std::uint32_t>(inline_styles_.size());
    read.ranked = std::all_of(read.candidates.begin(), read.candidates.end(),
                              [](const Candidate& c) { return c.rank != unranked; });

    return inline_styles_.emplace(std::string(style), std::move(read)).first->second;
}

void Cascader::size_winner_tables() {
    winner_tables_sized_ = true;
    // A list has a winner per name at most, and with a style attribute two more
    // numbers in its key.
    const std::size_t ranks = prepared_.declared_names.size();
    winners_.assign(ranks + 2, 0);
    if (!keys_.packed) {
        // What repeats_base and canonical ask, by declaration; the packed tables
        // keep both by key.
        plain_values_.clear();
        plain_values_.reserve(prepared_.declarations.size());
        for (const PreparedDeclaration& d : prepared_.declarations) {
            plain_values_.push_back(plain_value_of(d));
        }
        canonical_of_.assign(prepared_.declarations.size(), none);
        return;
    }
    leader_at_.assign(ranks, 0);
    lead_key_.assign(ranks, 0);
    lead_at_.assign(ranks, 0);
}

Priority Cascader::priority(const Leader& leader) const {
    const PreparedRule& rule = prepared_.rules[leader.rule];
    return sheet_priority(rule, prepared_.declarations[rule.first_declaration + leader.i],
                          leader.i);
}

void Cascader::select_winners(const ComputedStyle* parent) {
    if (!winner_tables_sized_) size_winner_tables();
    if (keys_.packed) {
        select_packed_winners(parent, nullptr);
        return;
    }
    leaders_.clear();
    winner_count_ = 0;
    const std::size_t ranks = prepared_.declared_names.size();
    if (leader_of_rank_.size() < ranks) {
        leader_of_rank_.resize(ranks);
        ranks_present_.assign((ranks + 63) / 64, 0);
    }
    // The leader so far of each name rank, its presence a bit: the bits then give
    // the winners in rank order, which is name order, without a sort.
    auto first_of_rank = [&](std::uint32_t rank) {
        std::uint64_t& word = ranks_present_[rank >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (rank & 63);
        const bool first = (word & bit) == 0;
        word |= bit;
        return first;
    };
    // As Cascaded::insert, a later declaration wins a tie.
    for (std::uint32_t index : matched_) {
        const PreparedRule& rule = prepared_.rules[index];
        for (std::uint32_t i = 0; i < rule.declaration_count; ++i) {
            // Every sheet declaration's name is ranked.
            const PreparedDeclaration& d = prepared_.declarations[rule.first_declaration + i];
            Leader& leader = leader_of_rank_[d.name_rank];
            if (first_of_rank(d.name_rank) || !(sheet_priority(rule, d, i) < priority(leader))) {
                leader = Leader{0, index, i, d.name_rank};
            }
        }
    }
    for (std::size_t w = 0; w < ranks_present_.size(); ++w) {
        for (std::uint64_t bits = ranks_present_[w]; bits != 0; bits &= bits - 1) {
            const Leader& leader =
                leader_of_rank_[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))];
            const auto declaration = static_cast<std::uint32_t>(
                prepared_.rules[leader.rule].first_declaration + leader.i);
            leaders_.push_back(Winner{leader.rule, declaration});
            if (!repeats_base(plain_values_[declaration], parent)) {
                winners_[winner_count_++] = canonical(declaration);
            }
        }
        ranks_present_[w] = 0;
    }
}

void Cascader::select_packed_winners(const ComputedStyle* parent, const InlineStyle* style) {
    // The tables as plain pointers, read once: the keys are the shared tables',
    // one more indirection per declaration otherwise.
    const PackedPriorities::DeclarationKey* const keys = keys_.keys.data();
    const PackedPriorities::RuleSpan* const spans = keys_.rule_spans.data();
    std::uint64_t* const lead_key = lead_key_.data();
    std::uint32_t* const lead_at = lead_at_.data();
    PackedCursor cursor{lead_key, lead_at, keys_.winner_facts.data(), leader_at_.data(),
                        winners_.data()};
    // As Cascaded::insert, a later declaration wins a tie; a rank without a leader
    // keeps key 0, which any key ties, so the first declaration of a rank needs no
    // test of its own.
    auto take = [&] TAVNOR_ALWAYS_INLINE(std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t at = first; at < first + count; ++at) {
            const PackedPriorities::DeclarationKey& d = keys[at];
            std::uint64_t& lead = lead_key[d.name_rank];
            if (d.key >= lead) {
                lead = d.key;
                lead_at[d.name_rank] = at;
            }
        }
    };
    // The ranks present, in rank order, which is name order: no sort.
    auto add_leader = [&](std::size_t rank) { add_packed_leader(rank, parent, cursor); };
    auto done = [&] {
        leader_count_ = static_cast<std::size_t>(cursor.leader - leader_at_.data());
        winner_count_ = static_cast<std::size_t>(cursor.winner - winners_.data());
    };
    if (keys_.one_word) {
        std::uint64_t present = 0;
        for (std::uint32_t index : matched_) {
            const PackedPriorities::RuleSpan& span = spans[index];
            present |= span.ranks;
            take(span.first, span.count);
        }
        if (style == nullptr) {
            leaders_present_ = present;
            leaders_in_lead_at_ = true;
            for (; present != 0; present &= present - 1) {
                add_packed_leader<Leaders::InLeadAt>(
                    static_cast<std::size_t>(std::countr_zero(present)), parent, cursor);
            }
            done();
            return;
        }
        leaders_in_lead_at_ = false;
        add_style_winners(parent, *style, present, cursor);
        return;
    }
    leaders_in_lead_at_ = false;
    const std::size_t words = (prepared_.declared_names.size() + 63) / 64;
    if (ranks_present_.size() < words) ranks_present_.assign(words, 0);
    for (std::uint32_t index : matched_) {
        const PackedPriorities::RuleSpan span = spans[index];
        for (std::uint32_t at = span.first; at < span.first + span.count; ++at) {
            const std::uint32_t rank = keys[at].name_rank;
            ranks_present_[rank >> 6] |= std::uint64_t{1} << (rank & 63);
        }
        take(span.first, span.count);
    }
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = ranks_present_[w]; bits != 0; bits &= bits - 1) {
            add_leader(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
        ranks_present_[w] = 0;
    }
    done();
}

void Cascader::add_style_winners(const ComputedStyle* parent, const InlineStyle& style,
                                 std::uint64_t present, PackedCursor cursor) {
    // The style attribute's candidates come after every sheet declaration: one
    // takes its name from the leader so far unless that leader's level is
    // higher (a tie in level goes to the style attribute, whose inline bit
    // comes next in a priority, and between two of its own to the later).
    if (inline_leader_.size() < prepared_.declared_names.size()) {
        inline_leader_.assign(prepared_.declared_names.size(), none);
    }
    std::uint64_t inline_ranks = 0;
    for (std::uint32_t i = 0; i < style.candidates.size(); ++i) {
        const Candidate& c = style.candidates[i];
        const std::uint64_t bit = std::uint64_t{1} << c.rank;
        std::uint32_t& lead = inline_leader_[c.rank];
        if (lead != none) {
            if (c.priority.level < style.candidates[lead].priority.level) continue;
        } else if ((present & bit) != 0) {
            if (c.priority.level < lead_key_[c.rank] >> PackedPriorities::level_shift) continue;
        }
        lead = i;
        inline_ranks |= bit;
    }
    inline_winners_.clear();
    for (present |= inline_ranks; present != 0; present &= present - 1) {
        const auto rank = static_cast<std::size_t>(std::countr_zero(present));
        if ((inline_ranks >> rank & 1) == 0) {
            add_packed_leader(rank, parent, cursor);
            continue;
        }
        lead_key_[rank] = 0;
        *cursor.leader++ = style_candidate_bit | inline_leader_[rank];
        inline_winners_.push_back(inline_leader_[rank]);
        inline_leader_[rank] = none;
    }
    // No sheet declaration's canonical number is none, so keys with and without
    // a style attribute never meet.
    *cursor.winner++ = none;
    *cursor.winner++ = style.number;
    cursor.winner = std::copy(inline_winners_.begin(), inline_winners_.end(), cursor.winner);
    leader_count_ = static_cast<std::size_t>(cursor.leader - leader_at_.data());
    winner_count_ = static_cast<std::size_t>(cursor.winner - winners_.data());
}

std::uint32_t Cascader::find_canonical(std::uint32_t index) {
    std::uint32_t& known = canonical_of_[index];
    const PreparedDeclaration& d = prepared_.declarations[index];
    std::vector<std::uint32_t>& same_value = canonical_by_value_[d.value];
    for (std::uint32_t other : same_value) {
        if (prepared_.declarations[other].name == d.name) return known = other;
    }
    same_value.push_back(index);
    return known = index;
}

bool Cascader::same_value(std::string_view base, const PlainValue& plain) {
    return same_short_text(base, std::string_view(plain.data, plain.size));
}

TAVNOR_ALWAYS_INLINE inline std::uint64_t Cascader::Memo::hash_of(
    const Parent& parent, std::span<const std::uint32_t> key) {
    // The parent's three words each through a multiply of its own, side by side
    // rather than one after another: every lookup starts here, and the final fold
    // spreads them like the rest.
    std::uint64_t hash = reinterpret_cast<std::uintptr_t>(parent.values) * 0xFF51AFD7ED558CCDull ^
                         reinterpret_cast<std::uintptr_t>(parent.custom) * 0xC4CEB9FE1A85EC53ull ^
                         (std::uint64_t{parent.lineage} << 1 | std::uint64_t{parent.present}) *
                             0x9E3779B97F4A7C15ull;
    // Four numbers per round, two in each of two independent chains of a
    // multiply, folded only at the end: keys run to a few dozen numbers, and every
    // memo lookup hashes one. Each round is a bijection of its word for the rest
    // fixed, so keys of one size that differ in one word never meet; the size
    // starts the second chain, so the numbers left over after the rounds cannot
    // be confused with a round's.
    std::uint64_t other = 0x9E3779B97F4A7C15ull ^ key.size();
    const std::uint32_t* number = key.data();
    const std::uint32_t* const end = number + key.size();
    for (; end - number >= 4; number += 4) {
        std::uint64_t first = 0, second = 0;
        std::memcpy(&first, number, 8);
        std::memcpy(&second, number + 2, 8);
        hash = (hash ^ first) * 0xFF51AFD7ED558CCDull;
        other = (other ^ second) * 0xC4CEB9FE1A85EC53ull;
    }
    if (end - number >= 2) {
        std::uint64_t pair = 0;
        std::memcpy(&pair, number, 8);
        other = (other ^ pair) * 0xC4CEB9FE1A85EC53ull;
        number += 2;
    }
    if (number != end) hash = (hash ^ *number) * 0xFF51AFD7ED558CCDull;
    return mix(hash, other);
}

std::uint32_t Cascader::Memo::find(const Parent& parent, std::span<const std::uint32_t> key,
                                   std::uint64_t& hash) const {
    hash = hash_of(parent, key);
    for (std::uint32_t at = heads_.find(hash); at != none; at = entries_[at].next) {
        const Entry& entry = entries_[at];
        if (entry.parent != parent || entry.count != key.size()) continue;
        if (std::equal(key.begin(), key.end(), pool_.begin() + entry.first)) return entry.result;
    }
    return none;
}

void Cascader::Memo::add(const Parent& parent, std::span<const std::uint32_t> key,
                         std::uint64_t hash, std::uint32_t result) {
    const auto first = static_cast<std::uint32_t>(pool_.size());
    pool_.insert(pool_.end(), key.begin(), key.end());
    const auto at = static_cast<std::uint32_t>(entries_.size());
    const std::uint32_t next = heads_.exchange(hash, at);
    entries_.push_back(Entry{parent, first, static_cast<std::uint32_t>(key.size()), next, result});
}

void Cascader::Memo::clear() {
    entries_.clear();
    pool_.clear();
    heads_.clear();
}

std::size_t Cascader::Memo::bytes() const {
    return entries_.capacity() * sizeof(Entry) + pool_.capacity() * sizeof(std::uint32_t) +
           heads_.bytes();
}

void Cascader::keep_parent(const Parent& identity, const ComputedStyle* parent) {
    if (parent == nullptr || (!kept_parents_.empty() && identity == last_kept_)) return;
    kept_parents_.push_back(*parent);
    last_kept_ = identity;
}

std::uint32_t Cascader::intern(std::expected<ComputedStyle, Error> built) {
    const auto added = static_cast<std::uint32_t>(results_.size());
    if (!built) {
        results_.push_back(std::move(built));
        interned_next_.push_back(none);
        same_values_hash_.push_back(none);
        lineage_by_result_.push_back(none);
        return added;
    }
    const std::uint64_t hash = content_hash(*built);
    for (std::uint32_t at = interned_by_hash_.find(hash); at != none; at = interned_next_[at]) {
        if (*results_[at] == *built) return at;
    }
    interned_next_.push_back(interned_by_hash_.exchange(hash, added));
    same_values_hash_.push_back(
        results_by_values_.exchange(identity_hash(built->values.identity()), added));
    lineage_by_result_.push_back(none);
    results_.push_back(std::move(built));
    return added;
}

bool Cascader::read_past_lineage(const ComputedStyle& built) const {
    // Of the parent's values the build reads only its custom properties and its
    // inherited properties (the lineage), but for `inherit` on another property:
    // declared, or what a var() gave, which the walk's substitutions remember
    // under the custom properties the build used when it shared its parent's.
    for (const Candidate& c : candidates_) {
        if (c.custom || (c.info != nullptr && c.info->inherited)) continue;
        if (!c.has_var) {
            if (text::trim(c.value) == "inherit") return true;
            continue;
        }
        const VarResults::Result* resolved = var_results_.find(built.custom, c.value);
        if (resolved == nullptr) return true;  // resolved afresh: not known here
        if (!resolved->has_value() || !resolved->value().has_value()) continue;  // no text
        if (text::trim(*resolved->value().value()) == "inherit") return true;
    }
    return false;
}

std::uint32_t Cascader::lineage_of_parent(const ComputedStyle& parent) {
    const void* values = parent.values.identity();
    for (std::uint32_t at = results_by_values_.find(identity_hash(values)); at != none;
         at = same_values_hash_[at]) {
        const ComputedStyle& known = *results_[at];
        if (known.values.identity() == values &&
            known.custom.identity() == parent.custom.identity()) {
            return lineage_of(at);
        }
    }
    return none;
}

std::uint32_t Cascader::lineage_of(std::uint32_t result) {
    if (lineage_by_result_[result] != none) return lineage_by_result_[result];
    const ComputedStyle& style = *results_[result];
    const std::vector<PropertyId>& inherited = inherited_properties();
    std::uint64_t hash = mix(0x84222325CBF29CE4ull, style.custom.size());
    for (PropertyId id : inherited) {
        const PropertyMap::Entry* entry = style.values.entry(id);
        hash = entry ? mix_text(hash, entry->second) : mix(hash, 0x9E3779B97F4A7C15ull);
    }
    for (const auto& entry : style.custom)
        hash = mix_text(mix_text(hash, entry.first), entry.second);
    auto same = [&](const ComputedStyle& other) {
        if (!(other.custom == style.custom)) return false;
        for (PropertyId id : inherited) {
            const PropertyMap::Entry* a = style.values.entry(id);
            const PropertyMap::Entry* b = other.values.entry(id);
            if ((a == nullptr) != (b == nullptr)) return false;
            if (a != nullptr && std::string_view(a->second) != std::string_view(b->second)) {
                return false;
            }
        }
        return true;
    };
    for (std::uint32_t at = lineages_by_hash_.find(hash); at != none; at = lineage_before_[at]) {
        if (same(*results_[lineage_first_[at]])) return lineage_by_result_[result] = at;
    }
    const auto added = static_cast<std::uint32_t>(lineage_first_.size());
    lineage_before_.push_back(lineages_by_hash_.exchange(hash, added));
    lineage_first_.push_back(result);
    return lineage_by_result_[result] = added;
}

std::unordered_map<dom::NodeId, ComputedStyle> compute_styles(const Prepared& prepared,
                                                              const dom::Document& document,
                                                              const Interaction& interaction) {
    std::unordered_map<dom::NodeId, ComputedStyle> styles;
    auto order = document.preorder(document.root());
    if (!order) return styles;
    styles.reserve(order->size());

    Cascader cascader(prepared, document, interaction);
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const ComputedStyle* parent_style = nullptr;
        if (node->parent) {
            auto it = styles.find(*node->parent);
            if (it != styles.end()) parent_style = &it->second;
        }
        if (node->kind.element() == nullptr) {
            styles.emplace(id, parent_style ? *parent_style : ComputedStyle{});
            continue;
        }
        // The root element computes without a parent style: the document node's
        // style is empty and has nothing to pass on.
        const dom::NodeKind* parent_kind = node->parent ? document.kind(*node->parent) : nullptr;
        bool under_element = parent_kind != nullptr && parent_kind->element() != nullptr;
        auto computed = cascader.compute(id, under_element ? parent_style : nullptr);
        styles.emplace(id, computed ? std::move(*computed) : ComputedStyle{});
    }
    return styles;
}

}  // namespace tavnor::css
