// The identity counter: unique values under contention, and exhaustion at the top.
#include "dom/identity.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace tavnor::dom {
namespace {

TEST(IdentityCounter, NeverHandsOutTheLargestValue) {
    constexpr auto top = std::numeric_limits<std::uint64_t>::max();
    // Starting two below the maximum leaves two identities to hand out, top - 2 and top - 1.
    IdentityCounter counter(top - 2);
    EXPECT_EQ(counter.take(), top - 2);
    EXPECT_EQ(counter.take(), top - 1);
    EXPECT_EQ(counter.take(), std::nullopt);
    // Asked again because exhaustion must last: a counter that still advanced on failure would
    // wrap to 0 and repeat identities.
    EXPECT_EQ(counter.take(), std::nullopt);
}

TEST(IdentityCounter, ThreadsNeverShareAnIdentity) {
    IdentityCounter counter;
    constexpr int threads = 8, per_thread = 5000;
    std::vector<std::vector<std::uint64_t>> taken(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Each worker appends only to its own list, sized before any thread starts, so the
            // counter alone is contended.
            for (int i = 0; i < per_thread; ++i) taken[t].push_back(*counter.take());
        });
    }
    for (auto& w : workers) w.join();
    std::set<std::uint64_t> all;
    for (auto& list : taken) all.insert(list.begin(), list.end());
    // The set drops duplicates, so one shared identity would leave fewer than 40,000.
    EXPECT_EQ(all.size(), std::size_t{threads * per_thread});
    EXPECT_EQ(*all.begin(), 1u);
}

}  // namespace
}  // namespace tavnor::dom
