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

thread_local std::vector<std::uint32_t> Cascaded::slot_of_rank_;
thread_local std::vector<Candidate> Cascaded::winners_;
thread_local std::unordered_map<std::string_view, std::uint32_t> Cascaded::unranked_at_;

Cascaded::Cascaded(std::size_t ranks) {
    if (slot_of_rank_.size() < ranks) slot_of_rank_.resize(ranks, empty);
    winners_.clear();
}

Cascaded::~Cascaded() {
    // Leave the shared rank table empty for the next element.
    for (const Candidate& c : winners_) {
        if (c.rank != unranked) slot_of_rank_[c.rank] = empty;
    }
    if (unranked_count_ >= few_unranked) unranked_at_.clear();
}

void Cascaded::insert(const Candidate& c) {
    std::uint32_t* slot = nullptr;
    if (c.rank != unranked) {
        slot = &slot_of_rank_[c.rank];
    } else if (unranked_count_ < few_unranked) {
        for (std::size_t i = 0; i < winners_.size(); ++i) {
            if (winners_[i].rank == unranked && winners_[i].name == c.name) {
                if (!(c.priority < winners_[i].priority)) winners_[i] = c;
                return;
            }
        }
        if (++unranked_count_ == few_unranked) {
            // From here on by name: the ones so far, then this one below.
            for (std::size_t i = 0; i < winners_.size(); ++i) {
                if (winners_[i].rank == unranked) {
                    unranked_at_.emplace(winners_[i].name, static_cast<std::uint32_t>(i));
                }
            }
            unranked_at_.emplace(c.name, static_cast<std::uint32_t>(winners_.size()));
        }
    } else {
        auto [at, added] =
            unranked_at_.try_emplace(c.name, static_cast<std::uint32_t>(winners_.size()));
        if (!added) {
            Candidate& stored = winners_[at->second];
            if (!(c.priority < stored.priority)) stored = c;
            return;
        }
        ++unranked_count_;
    }
    if (slot != nullptr && *slot != empty) {
        if (!(c.priority < winners_[*slot].priority)) winners_[*slot] = c;
        return;
    }
    if (slot != nullptr) *slot = static_cast<std::uint32_t>(winners_.size());
    winners_.push_back(c);
}

const std::vector<Candidate>& Cascaded::sorted() {
    std::sort(winners_.begin(), winners_.end(), candidate_less);
    return winners_;
}

}  // namespace tavnor::css
