// A flat copy of what preparation reads from a list of sheets: each sheet's origin,
// and each rule's media conditions, selector text and declarations. The prepared
// cache (css/reuse/prepared_cache.h) compares the next frame's sheets with it by content,
// not by address: a sheet may be changed in place, or freed and another one built
// where it was. Used by css/reuse/prepared_cache.cpp.
// OPTIMIZATION: comparing content is what lets the prepared cache reuse tables safely
// when sheets are rebuilt at the same addresses.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "css/cascade/cascade.h"

namespace tavnor::css {

class SheetContent {
  public:
    explicit SheetContent(std::span<const CascadeSheet> sheets);

    // Whether `sheets` hold what the recorded ones held, in the same order with the
    // same origins. Reads them once, without allocating; stops at the first difference.
    bool same_as(std::span<const CascadeSheet> sheets) const;

    std::size_t bytes() const { return record_.size(); }

  private:
    // Counts and text sizes as eight-byte numbers, in the order same_as reads them:
    // a rule's counts and selector size together, then its selector, its media
    // conditions (each after its size) and its declarations, each as its two sizes
    // (the importance in the value size's top bit) and then its name and value.
    std::string record_;
};

}  // namespace tavnor::css
