// A parsed URL following the WHATWG URL standard, its serializer and its components as
// the URL API names them. Every package that handles addresses (navigation, resources,
// the transport, the script host, the shell) parses and reads URLs through this type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/error.h"
#include "url/host.h"

namespace tavnor::url {

// Longer input is refused before parsing: the biggest legitimate URLs are data URLs
// inside an 8 MiB page, and percent-encoding can triple what is stored.
inline constexpr std::size_t max_input_bytes = 16 * 1024 * 1024;

class Origin;
namespace detail {
class UrlParser;
}

class Url {
  public:
    // The serialization ("href"); parsing it again gives the same URL.
    std::string href() const;

    // The URL API's getters, with their punctuation: protocol() is "https:", search()
    // "?q" or "", hash() "#f" or "", port() "" for none, host() includes the port.
    std::string protocol() const { return scheme_ + ":"; }
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    std::string host() const;
    std::string hostname() const { return host_ ? host_->serialized : std::string(); }
    std::string port() const { return port_ ? std::to_string(*port_) : std::string(); }
    std::string pathname() const { return path_; }
    std::string search() const;
    std::string hash() const;

    // The record itself.
    const std::string& scheme() const { return scheme_; }
    bool is_special() const { return special_; }
    bool has_credentials() const { return !username_.empty() || !password_.empty(); }
    // Null for URLs such as "mailto:x" or "data:..."; may be the empty host ("file:///").
    const std::optional<Host>& host_record() const { return host_; }
    // The explicit port; a scheme's default port is never stored.
    std::optional<std::uint16_t> port_number() const { return port_; }
    // The port to connect to: the explicit one, else the scheme's default.
    std::optional<std::uint16_t> port_or_default() const;
    // A URL with an opaque path ("mailto:", "data:", "javascript:") has one path string;
    // otherwise the path is a list of segments.
    bool has_opaque_path() const { return opaque_path_; }
    const std::string& opaque_path() const { return path_; }
    std::vector<std::string_view> path_segments() const;
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }

    Origin origin() const;

    // Replaces the fragment (nothing removes it); the text is percent-encoded as the
    // fragment state would encode it. Callers drop fragments before requests.
    void set_fragment(std::optional<std::string_view> fragment);

    friend bool operator==(const Url&, const Url&) = default;

  private:
    friend class detail::UrlParser;

    std::string scheme_;
    std::string username_;
    std::string password_;
    std::optional<Host> host_;
    std::optional<std::uint16_t> port_;
    // Segments are kept serialized, each preceded by "/": the path ["a", "b"] is "/a/b",
    // [""] is "/", and the empty list is "". An opaque path is kept as is.
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    bool special_ = false;
    bool opaque_path_ = false;
};

// The basic URL parser (§4.4 "URL parsing"), without an encoding override or state
// override: `input` is resolved against `base` when it is relative. Bytes that are not
// valid UTF-8 are read as U+FFFD, as a decoder of the page text would have produced.
std::expected<Url, Error> parse(std::string_view input, const Url* base = nullptr);
std::expected<Url, Error> parse(std::string_view input, const Url& base);

// The default port of a special scheme ("http" 80, "https" 443, "ws" 80, "wss" 443,
// "ftp" 21); nothing for "file" and for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

}  // namespace tavnor::url
