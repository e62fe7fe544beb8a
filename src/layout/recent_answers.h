// RecentAnswers: the last few answers of a pure function of style values, kept for
// one pass. OPTIMIZATION: a page repeats a few colours, line heights, margins and paddings over
// thousands of elements, and the values are views into text the styles share, so
// looking the inputs up among the last few (by identity, see same_text) is much
// cheaper than parsing them again. Internal to the layout package.
#pragma once

#include <array>
#include <cstddef>

namespace tavnor::layout {

template <class Entry, std::size_t N>
class RecentAnswers {
  public:
    // The first remembered entry for which matches(entry) holds, or null.
    template <class Matches>
    const Entry* find(Matches matches) const {
        for (std::size_t i = 0; i < used_; ++i) {
            if (matches(entries_[i])) return &entries_[i];
        }
        return nullptr;
    }
    // Remembers an entry in place of the oldest once all N are used.
    void remember(const Entry& entry) {
        entries_[next_] = entry;
        next_ = (next_ + 1) % N;
        if (used_ < N) ++used_;
    }

  private:
    std::array<Entry, N> entries_{};
    std::size_t used_ = 0;
    std::size_t next_ = 0;
};

}  // namespace tavnor::layout
