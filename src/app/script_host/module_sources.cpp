#include "app/script_host/module_sources.h"

#include "app/resources/download.h"
#include "app/resources/kind.h"
#include "text/utf8.h"

namespace tavnor::app::script_host {

net::Task<std::optional<std::string>> module_source(net::Transport transport, url::Url page,
                                                    url::Url module) {
    // The download of a ModuleScript sub-resource already holds every rule of the
    // fetch: the byte limit, the media types, CORS and redirects to any origin.
    resources::Resolved resource{resources::Kind::ModuleScript, std::move(module)};
    auto downloaded =
        co_await resources::download(std::move(transport), std::move(page), std::move(resource));
    if (!downloaded ||
        downloaded->bytes.size() > resources::byte_limit(resources::Kind::ModuleScript))
        co_return std::nullopt;
    // Modules have no lossy decoding: text that is not UTF-8 is no module.
    if (!text::is_valid(downloaded->bytes)) co_return std::nullopt;
    co_return std::move(downloaded->bytes);
}

}  // namespace tavnor::app::script_host
