// Unicode operations the script engine needs on its UTF-8 strings: the length in
// UTF-16 code units, trimming white space, full case mapping. All of them go
// through ICU's character data rather than tables of our own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavnor::js {

// Code units the text takes in UTF-16: characters outside the basic plane count 2.
// A malformed byte counts as one unit (it would read as U+FFFD).
std::size_t utf16_length(std::string_view text);

// The text without leading and trailing characters that have the Unicode
// White_Space property.
std::string_view trim(std::string_view text);

enum class Case { Upper, Lower };
// Full (context-sensitive, length-changing) case mapping under the root locale;
// nothing when ICU refuses the text.
std::optional<std::string> map_case(std::string_view text, Case to);

}  // namespace tavnor::js
