// One script fetch over the page's transport: the URL resolved against the page, the
// transport's cross-origin rule with redirects kept to the first origin, the body
// limit, lossy UTF-8, all under the fetch's own time limit. Runs as a host task and
// touches neither the engine nor the document.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "app/net/transport.h"
#include "app/script_host/engine_calls.h"
#include "url/url.h"

namespace tavnor::app::script_host {

inline constexpr std::chrono::milliseconds fetch_time_limit{6'000};  // from the task's start
inline constexpr std::size_t fetch_body_limit = 65'536;              // announced and read

// The error texts a fetch rejects with, besides the transport's own.
inline constexpr const char* invalid_fetch_url = "invalid fetch URL";
inline constexpr const char* fetch_url_blocked = "fetch URL blocked";
inline constexpr const char* fetch_body_too_long = "fetch body limit";
inline constexpr const char* fetch_network_error = "fetch network error";
inline constexpr const char* fetch_timeout = "fetch timeout";

// The request itself, without a time limit of its own beyond the transport's.
net::Task<js::FetchResult> send(url::Url page, net::Transport transport, std::string text);

// send() under `limit` (fetch_time_limit for scripts): "fetch timeout" when the limit
// passes first, and then the request is stopped.
net::Task<js::FetchResult> send_within(url::Url page, net::Transport transport, std::string text,
                                       std::chrono::milliseconds limit = fetch_time_limit);

}  // namespace tavnor::app::script_host
