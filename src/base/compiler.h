// Compiler-specific hints in one place, so that the rest of the tree is plain C++23:
// inlining and prefetch hints, the SSE2 test and overflow-checked arithmetic, each
// with a portable fallback.
// Each hint changes speed only, never what the code computes.
#pragma once

#include <limits>
#include <type_traits>

#if defined(__GNUC__) || defined(__clang__)
// OPTIMIZATION: forces a small hot helper into its caller where the compiler's own
// estimate would leave a call.
#define TAVNOR_ALWAYS_INLINE [[gnu::always_inline]]
// OPTIMIZATION: keeps a rare path out of its hot caller's body.
#define TAVNOR_NOINLINE [[gnu::noinline]]
// OPTIMIZATION: asks for the cache line at an address ahead of its use.
#define TAVNOR_PREFETCH(address) __builtin_prefetch(address)
#else
#define TAVNOR_ALWAYS_INLINE
#define TAVNOR_NOINLINE
#define TAVNOR_PREFETCH(address) static_cast<void>(address)
#endif

// SSE2 byte searches: GCC and clang say so with __SSE2__, MSVC with its target
// macros (every x64 target has SSE2). OPTIMIZATION only: each such path has a plain
// loop beside it with the same result.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TAVNOR_SSE2 1
#else
#define TAVNOR_SSE2 0
#endif

namespace tavnor::base {

// Stores a + b in `sum` and returns true when the true sum does not fit in T
// (then `sum` holds the wrapped value).
template <typename T>
requires std::is_unsigned_v<T>
constexpr bool add_overflows(T a, T b, T* sum) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_add_overflow(a, b, sum);
#else
    *sum = static_cast<T>(a + b);
    return a > std::numeric_limits<T>::max() - b;
#endif
}

}  // namespace tavnor::base
