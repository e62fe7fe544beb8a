// Failures of the URL layer: parsing, file-path conversion and data-URL decoding.
// Their display texts reach users (navigation and start-up messages), so they are short.
#pragma once

#include <string_view>

namespace tavnor::url {

enum class Error {
    InputTooLong,      // the text is longer than max_input_bytes
    MissingScheme,     // a relative reference without a usable base
    InvalidHost,       // empty, or contains a forbidden code point
    InvalidDomain,     // the international domain name is not valid (UTS #46)
    InvalidIpv4,       // a numeric host that is not a valid IPv4 address
    InvalidIpv6,       // a bracketed host that is not a valid IPv6 address
    InvalidPort,       // not a number, or above 65535
    MissingHost,       // credentials or a special scheme without a host
    NotFileUrl,        // a file-path conversion of a URL whose scheme is not "file"
    RemoteFileHost,    // a file URL naming a host other than "localhost"
    InvalidFilePath,   // a path that has no file URL form, or a URL path with no local form
    NotDataUrl,        // a data-URL decoding of a URL whose scheme is not "data"
    MissingDataComma,  // a data URL without the comma that starts its body
    InvalidBase64,     // base64 text that is not canonically padded standard-alphabet data
};

// The text shown to users for `error`.
std::string_view message(Error error);

}  // namespace tavnor::url
