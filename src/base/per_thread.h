// PerThread<T>: one T for each thread, made on first use, with no lock, and handed
// out as null once the thread's copy is destroyed at thread exit (a static or
// thread-local object's destructor that runs later then sees null, from a plain flag
// that stays readable, instead of a destroyed object).
// OPTIMIZATION: scratch buffers and caches kept per thread need no lock and are not
// allocated afresh for each use; this holder keeps them safe to reach while the thread exits.
#pragma once

namespace tavnor::base {

template <typename T>
class PerThread {
  public:
    // The thread's T, or null once it is destroyed. For state that every user on the
    // thread may share at once (caches); scratch that one user fills takes a Lease.
    static T* get() {
        if (gone_) return nullptr;
        thread_local Holder here;
        return &here.value;
    }

    // The thread's T for one holder at a time: while a Lease holds it, a second Lease
    // on the same thread (a nested or a second user of the same scratch) gets null,
    // as every Lease does at thread exit, and its holder uses a T of its own instead.
    // A T taken by Lease is never also reached through get().
    class Lease {
      public:
        Lease() : value_(take()) {}
        ~Lease() {
            if (value_ != nullptr) held_ = false;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        // The thread's T, or null when another Lease holds it or it is gone.
        T* get() const { return value_; }

      private:
        static T* take() {
            if (held_) return nullptr;
            T* value = PerThread::get();
            if (value != nullptr) held_ = true;
            return value;
        }
        T* value_;
    };

  private:
    struct Holder {
        T value;
        ~Holder() { gone_ = true; }
    };
    static inline thread_local bool gone_ = false;
    static inline thread_local bool held_ = false;
};

}  // namespace tavnor::base
