// The HTTP client underneath every request of the program: one driver thread runs
// libcurl's multi interface for all transfers, and coroutines on the runtime await a
// transfer's response and its body chunks. Dropping a Transfer stops it at once and
// closes its connection. Only http_driver.cpp sees libcurl.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/net/address_policy.h"
#include "app/net/header_lines.h"

namespace tavnor::app::net {

using Executor = boost::asio::any_io_executor;
template <typename T>
using Task = boost::asio::awaitable<T, Executor>;

// Must run once, before any thread starts (libcurl's global state is not thread-safe).
void http_global_init();

// A connection pool with its name cache. Connections are reused only among requests
// that share a Pool, which therefore must all be made under the same address policy.
class Pool {
  public:
    static std::shared_ptr<Pool> create();
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    void* share() const { return share_; }

  private:
    explicit Pool(void* share) : share_(share) {}
    void* share_;  // CURLSH*
};

struct Response {
    long status = 0;
    std::string url;              // the address answered (after redirects the client followed)
    std::vector<Header> headers;  // the final response's fields, in order
    std::optional<std::uint64_t> content_length;

    // Every value of the field `name` (ASCII case-insensitive), in order.
    std::vector<std::string_view> values(std::string_view name) const;
    // The first value of `name`, if any.
    std::optional<std::string_view> value(std::string_view name) const;
};

// Decides for every address a connection is about to use whether it may.
using AddressCheck = std::function<bool(const IpAddress&)>;

struct Request {
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    long timeout_ms = 0;               // the whole exchange, connect to last body byte
    long follow_redirects = 0;         // 0: redirects are returned as responses
    std::shared_ptr<Pool> pool;        // null: the connection is closed after the request
    AddressCheck address_check;        // empty: any address
    // Fixed answers of the name resolver, "host:port:address" (tests only). They are
    // kept in the request's pool, so they reach no other pool's requests.
    std::vector<std::string> resolve;
};

struct TransferError {
    std::string message;  // the client's text
    bool timed_out = false;
};

// Largest header section accepted; a server that sends more is a failed request.
inline constexpr std::size_t max_header_bytes = 256 * 1024;

class Transfer {
  public:
    // Starts the request on the driver at once. Whoever awaits it is woken on the
    // executor it awaits from.
    static Transfer start(Request request);
    Transfer(Transfer&&) noexcept;
    Transfer& operator=(Transfer&&) noexcept;
    ~Transfer();  // stops a running transfer

    // Waits for the response's status and header fields (the body not yet read).
    Task<std::expected<Response, TransferError>> response();
    // The next piece of the body, or nothing at its end; an error when the transfer
    // failed (time limit, reset, a lying length). Call after response().
    Task<std::expected<std::optional<std::string>, TransferError>> read();

    struct State;

  private:
    explicit Transfer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    void stop();
    std::shared_ptr<State> state_;
};

// How many transfers the driver is running now (for tests and benchmarks that check
// that abandoned work is released).
std::size_t running_transfers();

// Called by the runtime after its workers have stopped and before its context is
// destroyed: tasks still waiting on a transfer are destroyed and never woken.
void abandon_waiters();

}  // namespace tavnor::app::net
