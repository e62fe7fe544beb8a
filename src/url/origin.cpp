#include "url/origin.h"

#include <atomic>

#include "url/url.h"

namespace tavnor::url {

Origin Origin::make_opaque() {
    // Opaque origins are told apart by identity; a counter stands in for it. Pages on
    // several threads create them, hence the atomic.
    static std::atomic<std::uint64_t> next_id{1};
    Origin origin;
    origin.opaque_id_ = next_id.fetch_add(1, std::memory_order_relaxed);
    return origin;
}

Origin Origin::make_tuple(std::string scheme, Host host, std::optional<std::uint16_t> port) {
    Origin origin;
    origin.scheme_ = std::move(scheme);
    origin.host_ = std::move(host);
    origin.port_ = port;
    return origin;
}

std::string Origin::serialize() const {
    if (is_opaque()) return "null";
    std::string out = scheme_;
    out += "://";
    out += host_.serialized;
    if (port_) {
        out.push_back(':');
        out += std::to_string(*port_);
    }
    return out;
}

Origin Url::origin() const {
    if (scheme_ == "blob") {
        // A blob URL's origin is that of the URL in its path, when that is http(s) or file.
        const auto inner = parse(path_);
        if (inner &&
            (inner->scheme_ == "http" || inner->scheme_ == "https" || inner->scheme_ == "file")) {
            return inner->origin();
        }
        return Origin::make_opaque();
    }
    if (scheme_ == "http" || scheme_ == "https" || scheme_ == "ws" || scheme_ == "wss" ||
        scheme_ == "ftp") {
        return Origin::make_tuple(scheme_, host_.value_or(Host{}), port_);
    }
    // File URLs get an opaque origin too, the choice the standard leaves to us.
    return Origin::make_opaque();
}

}  // namespace tavnor::url
