// UTF-8 checks for the URL layer: the standard parses strings of scalar values, so byte
// input that is not valid UTF-8 is first repaired with U+FFFD, as a UTF-8 decoder would.
#pragma once

#include <string>
#include <string_view>

namespace tavnor::url {

bool is_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t code_point);

// The code points of `text`; invalid sequences become U+FFFD.
std::u32string decode_utf8(std::string_view text);

// `text` with each maximal invalid subsequence replaced by U+FFFD (the WHATWG Encoding
// standard's UTF-8 decode).
std::string repair_utf8(std::string_view text);

}  // namespace tavnor::url
