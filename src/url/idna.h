// The URL standard's "domain to ASCII": UTS #46 ToASCII, non-transitional, without the
// hyphen and DNS-length checks; ASCII domains are only lower-cased. Used by the host
// parser; libidn2 does the Unicode work.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "url/error.h"

namespace tavnor::url {

// Domains that need Unicode processing (any non-ASCII character) longer than
// this are refused: Punycode work grows with the square of a label's length, and DNS
// names end at 253 bytes anyway. Plain ASCII domains have no limit of their own.
inline constexpr std::size_t max_idna_input_bytes = 4096;

// `domain` is valid UTF-8 (already percent-decoded). The result is lower-case ASCII;
// it is not checked for forbidden domain code points here: the host parser does that
// next, as the URL standard's host parsing (§3.5) does after "domain to ASCII".
std::expected<std::string, Error> domain_to_ascii(std::string_view domain);

}  // namespace tavnor::url
