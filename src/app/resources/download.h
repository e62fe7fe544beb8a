// Downloading one sub-resource: through the page's transport for http(s), from the
// page's folder for file pages, or decoded from a data URL. Every failure gives
// nothing; the reason is not reported.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/net/transport.h"
#include "app/resources/kind.h"
#include "url/url.h"

namespace tavnor::app::resources {

struct Downloaded {
    Resolved resource;  // as requested, not the address after redirects
    std::string bytes;
};

// Whether a Content-Type field value announces a media type accepted for `kind`.
bool accepted_type(Kind kind, std::string_view content_type);

// The body of `resource` for the page at `page`, within the kind's byte limit.
net::Task<std::optional<Downloaded>> download(net::Transport transport, url::Url page,
                                              Resolved resource);

// Reads the body of `reply` chunk by chunk; nothing as soon as it would pass `limit`
// or when the transfer fails.
net::Task<std::optional<std::string>> read_bounded(net::Reply& reply, std::size_t limit);

}  // namespace tavnor::app::resources
