// Base64 decoding for data URLs and anything else that carries base64 text.
// Two flavours: strict (canonical padding, as data-URL images need) and the standard's
// forgiving-base64 decode (white space skipped, padding optional).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "url/error.h"

namespace tavnor::url {

// RFC 4648 base64 with the standard alphabet: the length must be a multiple of four,
// the trailing "=" characters must be exactly those the data needs, the unused bits of
// the last character must be zero, and nothing else (no white space) may appear.
std::expected<std::string, Error> decode_base64(std::string_view text);

// The Infra standard's forgiving-base64 decode: ASCII white space is removed, one or two
// trailing "=" are dropped when the length is a multiple of four, and the unused bits
// of the last character are ignored.
std::expected<std::string, Error> forgiving_base64_decode(std::string_view text);

}  // namespace tavnor::url
