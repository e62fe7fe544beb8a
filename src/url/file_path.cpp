/*
 * Converts between file URLs and local paths in Posix or Windows form, working segment by segment
 * in both directions. Going to a path, each segment is decoded and then checked; going to a URL,
 * each is encoded, joined with "/" and the whole text handed to parse. Both directions require an
 * absolute path, which on Windows means one with a drive letter.
 */
#include "url/file_path.h"

#include <vector>

#include "url/percent.h"

namespace tavnor::url {
namespace {

bool is_ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A path segment is written with the path percent-encode set plus "%" (else "%41" would
// come back as "A") and the separators and "|" that the parser would reinterpret.
void append_encoded_segment(std::string& out, std::string_view segment) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (char c : segment) {
        const auto byte = static_cast<unsigned char>(c);
        // "50%|a" becomes "50%25%7Ca".
        if (c == '%' || c == '\\' || c == '|' || c == '/' || in_encode_set(byte, EncodeSet::Path)) {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
}

// Empty parts are kept: "a//b" gives "a", "" and "b", and empty text gives one empty part. The
// parts are views into text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace

std::expected<std::string, Error> file_url_to_path(const Url& url, PathStyle style) {
    if (url.scheme() != "file") return std::unexpected(Error::NotFileUrl);
    const auto& host = url.host_record();
    if (host && !host->serialized.empty() && host->serialized != "localhost") {
        return std::unexpected(Error::RemoteFileHost);
    }
    const auto segments = url.path_segments();
    // The explicit lengths keep the final NUL in the set; a view built from the bare literal would
    // stop before it.
    const std::string_view forbidden =
        style == PathStyle::Windows ? std::string_view("/\\:\0", 4) : std::string_view("/\0", 2);
    std::string path;
    std::size_t first = 0;
    if (style == PathStyle::Windows) {
        if (segments.empty() || segments[0].size() != 2 || !is_ascii_alpha(segments[0][0]) ||
            segments[0][1] != ':') {
            return std::unexpected(Error::InvalidFilePath);
        }
        path.push_back(segments[0][0]);
        path.push_back(':');
        first = 1;
        if (segments.size() == 1) path.push_back('\\');
    }
    const char separator = style == PathStyle::Windows ? '\\' : '/';
    for (std::size_t i = first; i < segments.size(); ++i) {
        const std::string decoded = percent_decode(segments[i]);
        // Checked after decoding, so that "a%2Fb" is refused rather than turning into two
        // segments.
        if (decoded.find_first_of(forbidden) != std::string::npos) {
            return std::unexpected(Error::InvalidFilePath);
        }
        path.push_back(separator);
        path += decoded;
    }
    // Only a Posix path without segments is still empty here; it means the root.
    if (path.empty()) path.push_back(separator);
    return path;
}

std::expected<Url, Error> file_path_to_url(std::string_view path, PathStyle style) {
    if (path.find('\0') != std::string_view::npos) return std::unexpected(Error::InvalidFilePath);
    std::string text = "file://";
    if (style == PathStyle::Posix) {
        if (!path.starts_with('/')) return std::unexpected(Error::InvalidFilePath);
        const auto segments = split(path.substr(1), "/");
        for (std::string_view segment : segments) {
            text.push_back('/');
            append_encoded_segment(text, segment);
        }
    } else {
        // The extended-length prefix that Windows canonicalisation may add.
        if (path.starts_with("\\\\?\\")) path.remove_prefix(4);
        // "C:foo" is refused because it depends on the drive's current directory, and
        // "\\server\share" because it has no drive.
        const bool drive = path.size() >= 2 && is_ascii_alpha(path[0]) && path[1] == ':' &&
                           (path.size() == 2 || path[2] == '\\' || path[2] == '/');
        if (!drive) return std::unexpected(Error::InvalidFilePath);
        text.push_back('/');
        text += path.substr(0, 2);
        text.push_back('/');
        if (path.size() > 3) {
            const auto segments = split(path.substr(3), "\\/");
            for (std::size_t i = 0; i < segments.size(); ++i) {
                if (i > 0) text.push_back('/');
                append_encoded_segment(text, segments[i]);
            }
        }
    }
    auto url = parse(text);
    // The parser's own error is replaced, so callers see a single kind of failure for an unusable
    // path.
    if (!url) return std::unexpected(Error::InvalidFilePath);
    return url;
}

}  // namespace tavnor::url
