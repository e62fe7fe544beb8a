// The asynchronous state of one script engine: the promise table, the reactions
// waiting on pending promises, the first-in first-out job queue that run_jobs
// drains, fetches waiting for the host, and running Promise.all calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "js/continuations.h"
#include "js/fetch_records.h"
#include "js/value.h"

namespace tavnor::js {

inline constexpr std::size_t max_promises = 4096;    // "promise limit"
inline constexpr std::size_t promise_bytes = 192;    // charged per promise
inline constexpr std::uint32_t max_fetch_ids = 128;  // ids 0 to 127
inline constexpr std::size_t max_fetches_in_flight = 16;
inline constexpr std::size_t max_fetch_url = 4096;  // bytes, request and response
inline constexpr std::size_t fetch_bytes = 64;      // charged per fetch, plus the URL
inline constexpr std::size_t max_response_body = 65'536;
inline constexpr std::size_t max_host_error = 4096;  // longer: "Fetch failed"
inline constexpr std::size_t max_reason = 1024;      // rejection texts are cut here
inline constexpr std::size_t max_all_elements = 256;
inline constexpr std::size_t all_element_bytes = 96;

// How a promise settled, or the result a job carries.
struct Settled {
    bool rejected = false;
    Value value;  // the fulfilment value or the rejection reason
};

// What to do when a promise settles.
struct Reaction {
    struct Then {
        std::optional<Value> on_fulfilled;
        std::optional<Value> on_rejected;
        std::uint32_t derived = 0;
    };
    // Settle the target with the same result, even though it follows another promise.
    struct Forward {
        std::uint32_t target = 0;
    };
    struct Finally {
        Value callback;
        std::uint32_t derived = 0;
    };
    // The promise a finally callback returned has settled: pass on `saved` (the
    // result finally was called on) unless that promise rejected.
    struct FinallyWait {
        Settled saved;
        std::uint32_t derived = 0;
    };
    struct AllElement {
        std::uint32_t aggregate = 0;
        std::size_t position = 0;
    };
    // Continue a suspended async call.
    struct Resume {
        std::shared_ptr<Task> task;
        std::vector<Frame> frames;  // innermost first
    };

    using Data = std::variant<Then, Forward, Finally, FinallyWait, AllElement, Resume>;
    Data data;
};

// One entry of the promise table; entries are never removed.
struct State {
    struct Fulfilled {
        Value value;
    };
    struct Rejected {
        Value reason;
    };
    struct Pending {
        std::optional<std::uint32_t> follows;  // the promise this one adopted
        std::vector<Reaction> reactions;
    };

    using Data = std::variant<Fulfilled, Rejected, Pending>;
    Data data = Pending{};
};

struct Job {
    Reaction reaction;
    Settled result;
};

// A running Promise.all.
struct AllResults {
    std::vector<Value> values;  // one per element, in element order
    std::size_t remaining = 0;  // elements not yet fulfilled
};

struct AsyncState {
    std::vector<State> states;
    std::deque<Job> jobs;
    std::vector<FetchRequest> requests;                        // waiting for the host
    std::unordered_map<std::uint32_t, std::uint32_t> fetches;  // fetch id -> promise, in flight
    std::unordered_set<std::uint32_t> used_bodies;             // response numbers
    std::unordered_map<std::uint32_t, AllResults> aggregates;  // aggregate promise -> results
    std::uint32_t next_fetch = 0;
};

// A String of `text` cut to at most 1024 bytes at a character boundary: every
// message that becomes a rejection reason passes through here.
Value reason(std::string_view text);

}  // namespace tavnor::js
