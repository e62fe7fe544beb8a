// RFC 3492 Punycode, the encoding behind "xn--" labels of international domain names.
// Used by the IDNA step of the host parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavnor::url {

// Decodes the part after "xn--"; nothing when it is malformed or overflows.
std::optional<std::u32string> punycode_decode(std::string_view input);

// Encodes code points (without the "xn--" prefix); nothing on overflow.
std::optional<std::string> punycode_encode(std::u32string_view input);

}  // namespace tavnor::url
