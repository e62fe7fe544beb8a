#include "css/reuse/prepared_cache.h"

#include <algorithm>
#include <vector>

#include "base/per_thread.h"
#include "css/cascade/prepared_tables.h"
#include "css/reuse/sheet_content.h"

namespace tavnor::css {

namespace {

struct Kept {
    SheetContent content;
    std::shared_ptr<const PreparedTables> tables;
};

// Whether `env` gives every condition the tables evaluated the same result: the
// preparation then takes the same path through the same sheets.
bool same_media_results(const PreparedTables& tables, const MediaEnv& env) {
    return std::all_of(tables.media.begin(), tables.media.end(), [&](const MediaOutcome& m) {
        return media_matches(m.condition, env) == m.holds;
    });
}

struct Cache {
    std::vector<Kept> kept;  // the most recently used last
};

// Per thread, like the selector cache the tables borrow from. Null once the
// thread's cache is destroyed at thread exit: a Prepared made after it (by a static
// object's destructor) builds its own tables.
Cache* cache() {
    return base::PerThread<Cache>::get();
}

}  // namespace

std::shared_ptr<const PreparedTables> prepared_tables(std::span<const CascadeSheet> sheets,
                                                      const MediaEnv& env) {
    Cache* here = cache();
    if (here == nullptr) return std::make_shared<const PreparedTables>(sheets, env);
    std::vector<Kept>& kept = here->kept;
    for (std::size_t i = kept.size(); i-- > 0;) {
        if (!kept[i].content.same_as(sheets) || !same_media_results(*kept[i].tables, env)) {
            continue;
        }
        std::rotate(kept.begin() + static_cast<std::ptrdiff_t>(i),
                    kept.begin() + static_cast<std::ptrdiff_t>(i) + 1, kept.end());
        return kept.back().tables;
    }
    // The least recently used goes first: unless a Prepared still shares it, its
    // selectors go back to the selector cache, and the new tables borrow those of
    // the lists they have too instead of parsing them again.
    if (kept.size() >= max_kept_preparations) kept.erase(kept.begin());
    SheetContent content(sheets);
    auto tables = std::make_shared<const PreparedTables>(sheets, env);
    kept.push_back(Kept{std::move(content), tables});
    return tables;
}

void forget_prepared_tables() {
    if (Cache* here = cache()) here->kept.clear();
}

}  // namespace tavnor::css
