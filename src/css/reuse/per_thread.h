// PerThread<T>: one T for each thread, made on first use, with no lock. Code that
// runs while the thread exits (a static or thread-local object's destructor that
// uses the cascade) may come after the T is destroyed: it then gets null, from a
// plain flag that stays readable, instead of a destroyed object.
// OPTIMIZATION: the caches are per thread so that they need no lock; this holder keeps
// them safe to reach while the thread exits.
#pragma once

namespace tavnor::css {

template <typename T>
class PerThread {
  public:
    // The thread's T, or null once it is destroyed.
    static T* get() {
        if (gone_) return nullptr;
        thread_local Holder here;
        return &here.value;
    }

  private:
    struct Holder {
        T value;
        ~Holder() { gone_ = true; }
    };
    static inline thread_local bool gone_ = false;
};

}  // namespace tavnor::css
