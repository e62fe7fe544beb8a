#include "css/walk/packed_priorities.h"

#include "css/cascade/cascaded.h"
#include "css/cascade/custom_properties.h"
#include "css/cascade/properties.h"
#include "css/reuse/short_text_hash.h"
#include "css/syntax/text.h"

namespace tavnor::css {

namespace {

std::vector<std::uint32_t> canonical_declarations(
    std::span<const PreparedDeclaration> declarations) {
    // Open addressing over at least twice as many slots as declarations, each
    // holding the first declaration of its name and value: one probe and one
    // short compare per declaration in the common case.
    constexpr std::uint32_t empty = 0xFFFFFFFF;
    std::size_t size = 16;
    while (size < 2 * declarations.size()) size *= 2;
    const std::size_t mask = size - 1;
    std::vector<std::uint32_t> slots(size, empty);
    std::vector<std::uint32_t> canonical(declarations.size());
    for (std::size_t index = 0; index < declarations.size(); ++index) {
        const PreparedDeclaration& d = declarations[index];
        const std::uint64_t hash = (short_text_hash(d.value) ^ d.name_rank) * 0x9E3779B97F4A7C15ull;
        for (std::size_t at = static_cast<std::size_t>(hash >> 32) & mask;; at = (at + 1) & mask) {
            std::uint32_t& slot = slots[at];
            if (slot == empty) {
                slot = static_cast<std::uint32_t>(index);
                canonical[index] = slot;
                break;
            }
            const PreparedDeclaration& other = declarations[slot];
            if (other.name_rank == d.name_rank && same_short_text(other.value, d.value)) {
                canonical[index] = slot;
                break;
            }
        }
    }
    return canonical;
}

}  // namespace

PlainValue plain_value_of(const PreparedDeclaration& d) {
    // As the build decides a declared value: trimmed, keywords resolved, and a value
    // over the limit an error that the memo must not hide.
    const std::string_view value = text::trim(d.value);
    if (d.custom || d.has_var || d.id == unknown_property || d.value.size() > max_value_bytes ||
        value == "inherit" || value == "unset" || value == "initial") {
        return PlainValue{};
    }
    const PropertyMap::Entry* default_entry = default_values().entry(d.id);
    return PlainValue{value.data(), static_cast<std::uint32_t>(value.size()), d.id,
                      d.info != nullptr && d.info->inherited,
                      default_entry != nullptr && same_short_text(default_entry->second, value)};
}

PackedPriorities pack_priorities(std::span<const PreparedRule> rules,
                                 std::span<const PreparedDeclaration> declarations,
                                 std::uint64_t total, std::size_t name_count) {
    // Level, specificity and source order in one number, ordered as Priority is,
    // when every part fits its bits: 3 bits of level, 10 of each specificity
    // count, 30 of order. A rule's declarations follow its order, and none reaches
    // the total.
    constexpr std::uint64_t count_bits = 10, order_bits = 30;
    PackedPriorities out;
    if (total >= (std::uint64_t{1} << order_bits)) return out;
    // The selectors of one list share declarations but not keys, so each rule has
    // its own: a list of one-declaration rules (the user-agent sheet's) takes a
    // key per selector, which the room for one more per rule covers.
    out.rule_spans.reserve(rules.size());
    out.keys.reserve(declarations.size() + rules.size());
    out.declaration_of_key.reserve(declarations.size() + rules.size());
    out.one_word = name_count <= 64;
    for (std::size_t r = 0; r < rules.size(); ++r) {
        const PreparedRule& rule = rules[r];
        const Specificity& s = rule.selector.specificity;
        if (s.ids >> count_bits || s.classes >> count_bits || s.types >> count_bits) {
            return PackedPriorities{};
        }
        const std::uint64_t rule_key = std::uint64_t{s.ids} << (order_bits + 2 * count_bits) |
                                       std::uint64_t{s.classes} << (order_bits + count_bits) |
                                       std::uint64_t{s.types} << order_bits | rule.order;
        PackedPriorities::RuleSpan span{0, static_cast<std::uint32_t>(out.keys.size()),
                                        static_cast<std::uint32_t>(rule.declaration_count)};
        for (std::uint32_t i = 0; i < rule.declaration_count; ++i) {
            const PreparedDeclaration& d = declarations[rule.first_declaration + i];
            out.keys.push_back(PackedPriorities::DeclarationKey{
                std::uint64_t{level_of(rule.origin, d.important)} << PackedPriorities::level_shift |
                    (rule_key + i),
                d.name_rank, static_cast<std::uint32_t>(r)});
            out.declaration_of_key.push_back(
                static_cast<std::uint32_t>(rule.first_declaration + i));
            if (out.one_word) span.ranks |= std::uint64_t{1} << d.name_rank;
        }
        out.rule_spans.push_back(span);
    }
    if (out.keys.size() >= PackedPriorities::max_keys) return PackedPriorities{};
    out.canonical = canonical_declarations(declarations);
    // Each declaration's plain value once, then beside each of its keys.
    std::vector<PlainValue> plain(declarations.size());
    for (std::size_t index = 0; index < declarations.size(); ++index) {
        plain[index] = plain_value_of(declarations[index]);
    }
    out.winner_facts.reserve(out.keys.size());
    for (const std::uint32_t index : out.declaration_of_key) {
        out.winner_facts.push_back(
            PackedPriorities::WinnerFact{plain[index], out.canonical[index]});
    }
    out.packed = true;
    return out;
}

}  // namespace tavnor::css
