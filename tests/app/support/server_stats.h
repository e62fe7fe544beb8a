// Reading a test server's counters ("name=value" pairs on one line) over HTTP, for
// network and window tests that check what the server saw.
#pragma once

#include <chrono>
#include <map>
#include <string>

namespace tavnor::testing {

// The body at `url` (empty when the request fails).
std::string http_get(const std::string& url);
// The counters the server reports at `url`.
std::map<std::string, int> server_stats(const std::string& url);
// Polls the counter at `url` until it equals `value`, for at most `limit`; the last seen.
int wait_for_stat(const std::string& url, const std::string& counter, int value,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tavnor::testing
