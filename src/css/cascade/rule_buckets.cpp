/*
 * Builds the feature table in two stages: add() queues each rule with its feature, and finish()
 * turns the queue into hash slots over one flat array of rules. finish() counts the rules per
 * slot, turns the counts into start positions, then places the rules, which makes each bucket one
 * contiguous span. Until finish() has run, find() does not see queued rules.
 */
#include "css/cascade/rule_buckets.h"

namespace tavnor::css {

void RuleBuckets::add(FeatureKind kind, std::string_view name, std::uint32_t rule) {
    // names_.size() is read before the append, so it is where this name will start; an offset
    // stays right when names_ reallocates.
    pending_.push_back(Pending{kind, feature_hash(kind, name),
                               static_cast<std::uint32_t>(names_.size()),
                               static_cast<std::uint32_t>(name.size()), rule});
    names_.append(name);
}

void RuleBuckets::finish() {
    // A slot for every feature (at most one per rule, at most half the table), then
    // the rules laid out bucket by bucket, each in the order added.
    std::size_t size = 16;
    while (size < pending_.size() * 2) size *= 2;
    slots_.assign(size, Slot{});
    std::vector<std::uint32_t> slot_of(pending_.size());
    for (std::size_t r = 0; r < pending_.size(); ++r) {
        const Pending& p = pending_[r];
        const std::string_view name = std::string_view(names_).substr(p.name_at, p.name_size);
        std::size_t at = p.hash & mask();
        // Probing ends because at least half the slots stay empty.
        while (slots_[at].count != 0 && !(slots_[at].hash == p.hash && slots_[at].kind == p.kind &&
                                          std::string_view(names_).substr(
                                              slots_[at].name_at, slots_[at].name_size) == name)) {
            at = (at + 1) & mask();
        }
        if (slots_[at].count == 0) slots_[at] = Slot{p.hash, p.kind, p.name_at, p.name_size, 0, 0};
        ++slots_[at].count;
        slot_of[r] = static_cast<std::uint32_t>(at);
    }
    // Counts of 2, 0 and 3 give starts of 0, 2 and 2.
    std::uint32_t first = 0;
    for (Slot& slot : slots_) {
        slot.first = first;
        first += slot.count;
    }
    rules_.assign(pending_.size(), 0);
    std::vector<std::uint32_t> filled(slots_.size(), 0);
    for (std::size_t r = 0; r < pending_.size(); ++r) {
        const std::uint32_t at = slot_of[r];
        rules_[slots_[at].first + filled[at]++] = pending_[r].rule;
    }
    pending_.clear();
    pending_.shrink_to_fit();
}

}  // namespace tavnor::css
