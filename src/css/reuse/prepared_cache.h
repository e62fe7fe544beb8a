// The last preparations made on each thread, found again by the content of their
// sheets and the results of their media conditions: a page prepares the same sheets
// for every frame, and the next frame's Prepared then shares the tables made for
// the first instead of building them again. Used by Prepared's constructor.
// OPTIMIZATION: a page prepares the same sheets for every frame, and the selector parsing
// and table building would otherwise be repeated each time.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "css/cascade/cascade.h"

namespace tavnor::css {

struct PreparedTables;

// Preparations each thread keeps: a page's frames, and one other set of sheets
// prepared between them (another tab's page, a one-off document scene).
inline constexpr std::size_t max_kept_preparations = 2;

// The tables of `sheets` under `env`: kept ones when the sheets hold what those were
// made from and every media condition they evaluated gives the same result under
// `env`; else new ones, kept in place of the least recently used.
std::shared_ptr<const PreparedTables> prepared_tables(std::span<const CascadeSheet> sheets,
                                                      const MediaEnv& env);

// Drops the calling thread's kept preparations (for measuring the first preparation
// of sheets, and for building tables anew beside live ones). Prepared objects keep
// the tables they share.
void forget_prepared_tables();

}  // namespace tavnor::css
