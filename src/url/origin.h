// Origins as the URL standard defines them: a (scheme, host, port) tuple for http, https,
// ws, wss and ftp URLs, opaque otherwise. The transport and the script host compare
// them and send their ASCII serialization in Origin headers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "url/host.h"

namespace tavnor::url {

class Url;

class Origin {
  public:
    // A new opaque origin, same-origin only with itself (and its copies).
    static Origin make_opaque();
    static Origin make_tuple(std::string scheme, Host host, std::optional<std::uint16_t> port);

    bool is_opaque() const { return opaque_id_ != 0; }
    // Tuple parts; empty for an opaque origin. The port is null for the default port.
    const std::string& scheme() const { return scheme_; }
    const Host& host() const { return host_; }
    std::optional<std::uint16_t> port() const { return port_; }

    // "scheme://host" with ":port" when the port is not the scheme's default; "null" for
    // an opaque origin.
    std::string serialize() const;

    // Same origin: equal tuples, or the very same opaque origin.
    friend bool operator==(const Origin&, const Origin&) = default;

  private:
    std::string scheme_;
    Host host_;
    std::optional<std::uint16_t> port_;
    std::uint64_t opaque_id_ = 0;
};

inline bool same_origin(const Origin& a, const Origin& b) {
    return a == b;
}

}  // namespace tavnor::url
