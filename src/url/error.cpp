/*
 * Maps each URL failure to a fixed English phrase; the views point at string literals, so they
 * stay valid for the whole run of the program.
 */
#include "url/error.h"

namespace tavnor::url {

std::string_view message(Error error) {
    // There is no default label, so compilers can warn when a new enumerator lacks a case.
    switch (error) {
        case Error::InputTooLong:
            return "URL is too long";
        case Error::MissingScheme:
            return "relative URL without a base";
        case Error::InvalidHost:
            return "invalid host name";
        case Error::InvalidDomain:
            return "invalid international domain name";
        case Error::InvalidIpv4:
            return "invalid IPv4 address";
        case Error::InvalidIpv6:
            return "invalid IPv6 address";
        case Error::InvalidPort:
            return "invalid port number";
        case Error::MissingHost:
            return "URL has no host";
        case Error::NotFileUrl:
            return "not a file URL";
        case Error::RemoteFileHost:
            return "file URL names a remote host";
        case Error::InvalidFilePath:
            return "path cannot be used as a file URL";
        case Error::NotDataUrl:
            return "not a data URL";
        case Error::MissingDataComma:
            return "data URL has no comma";
        case Error::InvalidBase64:
            return "invalid base64 data";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; without
    // it the function would end without returning.
    return "invalid URL";
}

}  // namespace tavnor::url
