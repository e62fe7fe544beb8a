// MatchWalk: what match_at keeps from call to call while a walk matches the
// elements of a document that does not change: the places of siblings, and the
// outcomes of the searches its backtracking repeats. A search over an element's
// ancestors (or preceding siblings) for the part of a selector left of a descendant
// (or subsequent-sibling) combinator follows from that element alone: its answer
// and its steps are the same wherever it is reached from, and a budget smaller
// than those steps would have run out inside it. Remembered, a rule like
// `b ~ i ~ i ~ i` over thousands of siblings costs each element a few lookups
// instead of its whole budget; the answers and the steps charged stay match_at's.
// OPTIMIZATION: without it, sibling and descendant combinators over long runs of siblings
// cost each element its whole step budget.
#pragma once

#include <cstdint>
#include <vector>

#include "css/reuse/flat_index.h"
#include "css/selectors/selectors.h"
#include "css/walk/sibling_index.h"
#include "dom/document.h"

namespace tavnor::css {

class SearchOutcomes {
  public:
    enum class Over : std::uint8_t { Ancestors, Siblings };
    struct Outcome {
        std::uint32_t steps;  // below match_budget
        bool found;
    };

    // The outcome of searching, from `from`, for compound k - 1 of `selector` and
    // what lies left of it; null when not known.
    const Outcome* find(const Selector& selector, std::size_t k, dom::NodeId from,
                        Over over) const {
        const std::uint64_t hash = key(selector, k, from, over);
        for (const Table* table : {&tables_[current_], &tables_[1 - current_]}) {
            const std::uint32_t at = table->by_key.find(hash);
            if (at == FlatIndex::none) continue;
            const Entry& entry = table->entries[at];
            if (entry.selector == &selector && entry.k == k && entry.from == from.index &&
                entry.over == over) {
                return &entry.outcome;
            }
            // Another search with the same hash.
        }
        return nullptr;
    }
    void add(const Selector& selector, std::size_t k, dom::NodeId from, Over over,
             std::uint64_t steps, bool found) {
        if (steps > UINT32_MAX) return;
        if (tables_[current_].entries.size() >= max_entries / 2) {
            // The older half goes rather than the memory growing: the searches a
            // walk asks again are mostly those of the elements just before.
            current_ = 1 - current_;
            tables_[current_].entries.clear();
            tables_[current_].by_key.clear();
        }
        Table& table = tables_[current_];
        const std::uint64_t hash = key(selector, k, from, over);
        if (table.by_key.find(hash) != FlatIndex::none) return;  // keeps the first of a hash
        table.by_key.exchange(hash, static_cast<std::uint32_t>(table.entries.size()));
        table.entries.push_back(Entry{&selector, static_cast<std::uint32_t>(from.index),
                                      Outcome{static_cast<std::uint32_t>(steps), found},
                                      static_cast<std::uint8_t>(k), over});
    }

    // Searches kept at once (about 14 MB with their indexes).
    static constexpr std::size_t max_entries = std::size_t{1} << 18;

  private:
    // A walk's document does not change, so a node's slot index names it.
    struct Entry {
        const Selector* selector;
        std::uint32_t from;
        Outcome outcome;
        std::uint8_t k;  // at most max_compounds
        Over over;
    };
    static std::uint64_t key(const Selector& selector, std::size_t k, dom::NodeId from, Over over) {
        std::uint64_t hash = reinterpret_cast<std::uintptr_t>(&selector) * 0x9E3779B97F4A7C15ull;
        for (std::uint64_t part :
             {std::uint64_t{k} << 8 | static_cast<std::uint8_t>(over), std::uint64_t{from.index}}) {
            hash = (hash ^ part) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 29;
        }
        return hash;
    }

    // The newer and the older half of what is kept.
    struct Table {
        std::vector<Entry> entries;
        FlatIndex by_key;
    };
    Table tables_[2];
    int current_ = 0;
};

struct MatchWalk {
    explicit MatchWalk(const dom::Document& document) : siblings(document) {}

    SiblingIndex siblings;
    SearchOutcomes searches;
};

}  // namespace tavnor::css
