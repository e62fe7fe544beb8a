// Document identities: a counter that hands out each u64 at most once. The one
// process-wide instance behind Document::make is the only state documents share
// across threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace tavnor::dom {

class IdentityCounter {
  public:
    explicit IdentityCounter(std::uint64_t first = 1) : next_(first) {}

    // The next identity, or nothing once the counter holds the largest u64 value
    // (that value is never handed out). Safe to call from any thread.
    std::optional<std::uint64_t> take();

  private:
    std::atomic<std::uint64_t> next_;
};

// The counter every Document draws from.
IdentityCounter& document_identities();

}  // namespace tavnor::dom
