#include "css/cascade/cascaded.h"

#include <algorithm>

namespace tavnor::css {

namespace {

// Name order: ranks are positions in the sorted name list, so comparing them is
// comparing names; only an unranked name needs its bytes compared.
bool candidate_less(const Candidate& a, const Candidate& b) {
    if (a.rank != unranked && b.rank != unranked) return a.rank < b.rank;
    return name_less(a.name, b.name);
}

}  // namespace

Cascaded::Cascaded(std::size_t ranks)
    : scratch_(lease_.get() != nullptr ? *lease_.get() : own_.emplace()) {
    if (scratch_.slot_of_rank.size() < ranks) scratch_.slot_of_rank.resize(ranks, empty);
    scratch_.winners.clear();
}

Cascaded::~Cascaded() {
    // Leave the shared rank table empty for the next element.
    for (const Candidate& c : scratch_.winners) {
        if (c.rank != unranked) scratch_.slot_of_rank[c.rank] = empty;
    }
    if (unranked_count_ >= few_unranked) scratch_.unranked_at.clear();
}

void Cascaded::insert(const Candidate& c) {
    std::vector<Candidate>& winners = scratch_.winners;
    std::unordered_map<std::string_view, std::uint32_t>& unranked_at = scratch_.unranked_at;
    std::uint32_t* slot = nullptr;
    if (c.rank != unranked) {
        slot = &scratch_.slot_of_rank[c.rank];
    } else if (unranked_count_ < few_unranked) {
        for (std::size_t i = 0; i < winners.size(); ++i) {
            if (winners[i].rank == unranked && winners[i].name == c.name) {
                if (!(c.priority < winners[i].priority)) winners[i] = c;
                return;
            }
        }
        if (++unranked_count_ == few_unranked) {
            // From here on by name: the ones so far, then this one below.
            for (std::size_t i = 0; i < winners.size(); ++i) {
                if (winners[i].rank == unranked) {
                    unranked_at.emplace(winners[i].name, static_cast<std::uint32_t>(i));
                }
            }
            unranked_at.emplace(c.name, static_cast<std::uint32_t>(winners.size()));
        }
    } else {
        auto [at, added] =
            unranked_at.try_emplace(c.name, static_cast<std::uint32_t>(winners.size()));
        if (!added) {
            Candidate& stored = winners[at->second];
            if (!(c.priority < stored.priority)) stored = c;
            return;
        }
        ++unranked_count_;
    }
    if (slot != nullptr && *slot != empty) {
        if (!(c.priority < winners[*slot].priority)) winners[*slot] = c;
        return;
    }
    if (slot != nullptr) *slot = static_cast<std::uint32_t>(winners.size());
    winners.push_back(c);
}

const std::vector<Candidate>& Cascaded::sorted() {
    std::sort(scratch_.winners.begin(), scratch_.winners.end(), candidate_less);
    return scratch_.winners;
}

}  // namespace tavnor::css
