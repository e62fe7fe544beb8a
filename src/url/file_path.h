// Conversion between file URLs and local paths, for POSIX paths and for Windows
// drive-letter paths. Start-up turns a page path into an address; navigation and
// local sub-resources turn file URLs back into paths.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/error.h"
#include "url/url.h"

namespace tavnor::url {

enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle native_path_style = PathStyle::Windows;
#else
inline constexpr PathStyle native_path_style = PathStyle::Posix;
#endif

// The local path of a file URL (UTF-8 or, on POSIX, raw bytes): the host must be empty
// or "localhost", each segment is percent-decoded, and a segment that would decode to a
// separator or NUL is refused. Windows paths need a drive letter ("file:///C:/a" is
// "C:\a"); POSIX paths are absolute ("file:///tmp/a" is "/tmp/a").
std::expected<std::string, Error> file_url_to_path(const Url& url,
                                                   PathStyle style = native_path_style);

// The file URL of an absolute path: "/tmp/a b" gives "file:///tmp/a%20b", "C:\pages\a.html"
// gives "file:///C:/pages/a.html" (also with "/" separators or the "\\?\" prefix).
// Relative paths and network shares are refused.
std::expected<Url, Error> file_path_to_url(std::string_view path,
                                           PathStyle style = native_path_style);

}  // namespace tavnor::url
