// The script lexer: cuts source text into a flat list of token strings. A string literal
// becomes one token: an apostrophe followed by its decoded content; every other token is
// its exact source text. Used by the script parser and the module parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tavnor::js {

// More input after this many tokens fails with "token limit".
inline constexpr std::size_t token_limit = 8192;

using Tokens = std::vector<std::string>;

// The tokens of `source`, or one of the messages "token limit", "comment", "string",
// "escape". Bytes that are not valid UTF-8 are single characters of their own, neither
// white space nor identifier characters.
std::expected<Tokens, std::string> lex(std::string_view source);

// Whether the token (or name) begins with an identifier-start character: an ASCII letter,
// `$`, `_`, or a character with the Unicode Alphabetic property.
bool starts_identifier(std::string_view token);

// Whether `token` is a decoded string literal (it begins with an apostrophe).
inline bool is_string_token(std::string_view token) {
    return !token.empty() && token.front() == '\'';
}

}  // namespace tavnor::js
