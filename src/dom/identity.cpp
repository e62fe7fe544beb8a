#include "dom/identity.h"

#include <limits>

namespace tavnor::dom {

std::optional<std::uint64_t> IdentityCounter::take() {
    constexpr std::uint64_t exhausted = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t current = next_.load(std::memory_order_relaxed);
    // A compare-and-swap loop rather than fetch_add, so that the counter never
    // wraps past the exhausted value however many threads race here.
    while (current != exhausted) {
        if (next_.compare_exchange_weak(current, current + 1, std::memory_order_relaxed)) {
            return current;
        }
    }
    return std::nullopt;
}

IdentityCounter& document_identities() {
    static IdentityCounter counter;
    return counter;
}

}  // namespace tavnor::dom
