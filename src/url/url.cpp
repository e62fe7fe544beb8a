/*
 * Turns a stored URL record back into text and derives the getters that need more than a field
 * read. The path is kept already serialized, so href() mostly joins fields and adds punctuation
 * for the parts that are present, while path_segments() cuts the same string into pieces.
 * default_port() serves both as the fallback for a missing explicit port and as the test for
 * special schemes, with "file" added as the one that has no port.
 */
#include "url/url.h"

#include "url/origin.h"
#include "url/percent.h"

namespace tavnor::url {

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
    return scheme == "file" || default_port(scheme).has_value();
}

std::string Url::href() const {
    std::string out;
    // The 16 spare bytes cover the delimiters and port: ":", "//", ":", "@", ":65535", "?" and "#"
    // come to 13.
    out.reserve(scheme_.size() + username_.size() + password_.size() +
                (host_ ? host_->serialized.size() : 0) + path_.size() +
                (query_ ? query_->size() : 0) + (fragment_ ? fragment_->size() : 0) + 16);
    out += scheme_;
    out.push_back(':');
    if (host_) {
        out += "//";
        if (has_credentials()) {
            out += username_;
            if (!password_.empty()) {
                out.push_back(':');
                out += password_;
            }
            out.push_back('@');
        }
        out += host_->serialized;
        if (port_) {
            out.push_back(':');
            out += std::to_string(*port_);
        }
    } else if (!opaque_path_ && path_.starts_with("//")) {
        // Without "/." the first empty segment would read back as an authority.
        out += "/.";
    }
    out += path_;
    // A present but empty query still writes "?", so "a:b?" and "a:b" stay different here,
    // although search() gives "" for both.
    if (query_) {
        out.push_back('?');
        out += *query_;
    }
    if (fragment_) {
        out.push_back('#');
        out += *fragment_;
    }
    return out;
}

std::string Url::host() const {
    if (!host_) return {};
    if (!port_) return host_->serialized;
    return host_->serialized + ":" + std::to_string(*port_);
}

std::string Url::search() const {
    if (!query_ || query_->empty()) return {};
    return "?" + *query_;
}

std::string Url::hash() const {
    if (!fragment_ || fragment_->empty()) return {};
    return "#" + *fragment_;
}

std::optional<std::uint16_t> Url::port_or_default() const {
    if (port_) return port_;
    return default_port(scheme_);
}

std::vector<std::string_view> Url::path_segments() const {
    std::vector<std::string_view> segments;
    if (opaque_path_) return segments;
    const std::string_view path = path_;
    std::size_t start = 0;
    // `start` sits on a "/": "/a/b" yields "a" and "b", "/" one empty segment, "" none. The views
    // point into path_, so they must not outlive it.
    while (start < path.size()) {
        const std::size_t next = path.find('/', start + 1);
        const std::size_t end = next == std::string_view::npos ? path.size() : next;
        segments.push_back(path.substr(start + 1, end - start - 1));
        start = end;
    }
    return segments;
}

void Url::set_fragment(std::optional<std::string_view> fragment) {
    if (!fragment) {
        fragment_.reset();
        return;
    }
    fragment_.emplace();
    percent_encode_append(*fragment_, *fragment, EncodeSet::Fragment);
}

}  // namespace tavnor::url
