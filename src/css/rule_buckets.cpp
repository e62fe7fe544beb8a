/*
 * Queues rules under a feature's kind and name, then packs them into an open-addressed hash table.
 * add() only records entries; finish() sorts them so that each feature's rules form one run in
 * rules_, and a slot holds that run's start and length. Slots find their names by offset in
 * names_, which must therefore outlast finish().
 */
#include "css/rule_buckets.h"

#include <algorithm>

#include "css/text.h"

namespace tavnor::css {

void RuleBuckets::add(FeatureKind kind, std::string_view name, std::uint32_t rule) {
    // The offset is the size of names_ before the append, so this comes first; unlike a view, it
    // survives reallocation.
    pending_.push_back(Pending{kind, feature_hash(kind, name),
                               static_cast<std::uint32_t>(names_.size()),
                               static_cast<std::uint32_t>(name.size()), rule});
    names_.append(name);
}

bool RuleBuckets::same_name(FeatureKind kind, const Slot& slot, std::string_view name) const {
    const std::string_view held = std::string_view(names_).substr(slot.name_at, slot.name_size);
    return kind == FeatureKind::Type ? text::equals_ignoring_ascii_case(name, held) : name == held;
}

void RuleBuckets::finish() {
    auto name_of = [&](const Pending& p) {
        return std::string_view(names_).substr(p.name_at, p.name_size);
    };
    // Equal features side by side, their rules still in order.
    std::stable_sort(pending_.begin(), pending_.end(), [&](const Pending& a, const Pending& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.hash != b.hash) return a.hash < b.hash;
        return name_of(a) < name_of(b);
    });
    std::size_t buckets = 0;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        const bool starts = i == 0 || pending_[i].kind != pending_[i - 1].kind ||
                            pending_[i].hash != pending_[i - 1].hash ||
                            name_of(pending_[i]) != name_of(pending_[i - 1]);
        if (starts) ++buckets;
    }
    // At most half full, so a probe always reaches an empty slot: 9 buckets get 32 slots.
    std::size_t size = 16;
    while (size < buckets * 2) size *= 2;
    slots_.assign(size, Slot{});
    rules_.clear();
    rules_.reserve(pending_.size());
    for (std::size_t i = 0; i < pending_.size();) {
        const Pending& head = pending_[i];
        Slot slot{head.hash, head.kind, head.name_at, head.name_size,
                  static_cast<std::uint32_t>(rules_.size()), 0};
        for (; i < pending_.size() && pending_[i].kind == head.kind &&
               pending_[i].hash == head.hash && name_of(pending_[i]) == name_of(head);
             ++i) {
            rules_.push_back(pending_[i].rule);
            ++slot.count;
        }
        // Linear probing; a zero count marks a free slot, as each run has at least one rule.
        std::size_t at = slot.hash & mask();
        while (slots_[at].count != 0) at = (at + 1) & mask();
        slots_[at] = slot;
    }
    // The table is built from pending_ alone, so a second finish() would drop these rules.
    pending_.clear();
    pending_.shrink_to_fit();
}

}  // namespace tavnor::css
