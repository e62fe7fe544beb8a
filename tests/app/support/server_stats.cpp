/*
 * Fetches a test server's counters over HTTP and polls one of them until it reaches a wanted
 * number. Each poll makes a fresh request and parses the body into a new map, so nothing is kept
 * between calls.
 */
#include "support/server_stats.h"

#include <sstream>
#include <thread>

#include "app/block_on.h"
#include "app/net/http_driver.h"

namespace tavnor::testing {

std::string http_get(const std::string& url) {
    // The URL is a by-value parameter, so the coroutine frame owns its copy across suspensions.
    auto task = [](std::string url) -> app::net::Task<std::string> {
        app::net::Request request;
        request.url = url;
        request.timeout_ms = 5000;
        app::net::Transfer transfer = app::net::Transfer::start(std::move(request));
        std::string body;
        if (!co_await transfer.response()) co_return body;
        while (true) {
            auto chunk = co_await transfer.read();
            if (!chunk || !*chunk) break;
            body += **chunk;
        }
        co_return body;
    };
    return app::block_on(task(url)).value_or("");
}

std::map<std::string, int> server_stats(const std::string& url) {
    std::istringstream in(http_get(url));
    std::map<std::string, int> out;
    std::string pair;
    while (in >> pair) {
        auto equals = pair.find('=');
        if (equals != std::string::npos)
            out[pair.substr(0, equals)] = std::stoi(pair.substr(equals + 1));
    }
    return out;
}

int wait_for_stat(const std::string& url, const std::string& counter, int value,
                  std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    int seen = -1;
    while (std::chrono::steady_clock::now() < end) {
        // Indexing yields 0 for a counter the reply lacks; the initial -1 remains when the limit
        // allows no poll.
        seen = server_stats(url)[counter];
        if (seen == value) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return seen;
}

}  // namespace tavnor::testing
