// Fetching the source text of one script module for the module graph loader: the
// sub-resource download rules of the ModuleScript kind (128 KiB, JavaScript media
// types, CORS-checked, redirects to any origin, file URLs only inside a local page's
// folder), and then the bytes must be valid UTF-8. Every failure gives nothing.
#pragma once

#include <optional>
#include <string>

#include "app/net/http_driver.h"
#include "app/net/transport.h"
#include "url/url.h"

namespace tavnor::app::script_host {

// The text of the module at `module` for the page at `page`, or nothing when it cannot
// be had (the graph loader reports "module unavailable").
net::Task<std::optional<std::string>> module_source(net::Transport transport, url::Url page,
                                                    url::Url module);

}  // namespace tavnor::app::script_host
