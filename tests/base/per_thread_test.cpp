// PerThread: one T per thread, a Lease for one holder at a time, and null (never a
// destroyed T) for code that runs after the thread's T is gone.
#include "base/per_thread.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using tavnor::base::PerThread;

struct Scratch {
    std::vector<int> items;
};

TEST(PerThreadLease, OneHolderAtATimeAndTheSameTAfterRelease) {
    Scratch* first = nullptr;
    {
        PerThread<Scratch>::Lease outer;
        ASSERT_NE(outer.get(), nullptr);
        first = outer.get();
        first->items.push_back(7);
        PerThread<Scratch>::Lease inner;
        EXPECT_EQ(inner.get(), nullptr);  // a second holder on the thread uses its own
    }
    PerThread<Scratch>::Lease again;
    EXPECT_EQ(again.get(), first);  // given back: the same T, its contents kept
    EXPECT_EQ(again.get()->items, std::vector<int>{7});
}

TEST(PerThreadLease, EachThreadHasItsOwnT) {
    PerThread<Scratch>::Lease here;
    ASSERT_NE(here.get(), nullptr);
    Scratch* there = nullptr;
    std::thread([&] {
        PerThread<Scratch>::Lease lease;  // not refused by this thread's holder
        there = lease.get();
    }).join();
    EXPECT_NE(there, nullptr);
    EXPECT_NE(there, here.get());
}

// Runs in a thread-local destructor after PerThread<Late>'s T is destroyed.
struct Late {
    int value = 0;
};
struct AtExit {
    bool* got_null;
    ~AtExit() {
        PerThread<Late>::Lease lease;
        *got_null = lease.get() == nullptr && PerThread<Late>::get() == nullptr;
    }
};

TEST(PerThreadLease, NullOnceTheThreadsTIsGone) {
    bool got_null = false;
    std::thread([&] {
        // Thread-locals are destroyed in reverse order of construction: AtExit,
        // made first, runs after the T.
        thread_local AtExit at_exit{&got_null};
        PerThread<Late>::Lease lease;
        ASSERT_NE(lease.get(), nullptr);
    }).join();
    EXPECT_TRUE(got_null);
}

}  // namespace
