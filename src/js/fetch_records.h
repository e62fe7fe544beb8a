// The records a page's fetches pass between the script engine and the script host.
// The engine only appends a FetchRequest when a script calls fetch(); the host takes
// the requests, performs them, and settles each one with a FetchResponse or an error.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tavnor::js {

// One fetch() a script started, waiting for the host.
struct FetchRequest {
    std::string url;       // the script's URL text, unchanged (1 to 4096 bytes)
    std::uint32_t id = 0;  // 0 to 127, never reused by one engine
};

// What the host fetched; shared by every Response value made from it and never
// changed once delivered.
struct FetchResponse {
    std::string url;   // the final URL, after redirects
    std::string body;  // UTF-8 text
    std::uint16_t status = 0;
};

// A completed fetch: the response, or the host's error text (which becomes the
// rejection reason of the script's promise).
using FetchResult = std::expected<FetchResponse, std::string>;

}  // namespace tavnor::js
