// Character reference decoding for text runs and attribute values: the tokenizer
// decodes into a buffer it keeps for the whole page and copies each result once,
// straight into its token; references() is the same decoding as a string.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "html/diagnostics.h"
#include "html/error.h"

namespace tavnor::html {

enum class ReferenceContext { Text, Attribute };

// Decodes the character references of one text run or attribute value. `base` is
// the run's offset in the input, so that reports point at the '&'. TokenLimit when
// the decoded text grows beyond `limit`.
std::expected<std::string, Error> references(std::string_view run, ReferenceContext context,
                                             Diagnostics& diagnostics, std::size_t base,
                                             std::size_t limit);

// The same decoding as a view: of `run` itself when it is an attribute value with
// nothing to change, else of `scratch`, which grows as needed and is overwritten
// by the next call. `run` holds no '&' (nor NUL, for an attribute value) before
// index `first`; the bytes from `run` up to `readable_end` (at or past its end)
// may be read.
std::expected<std::string_view, Error> decode_references(std::string_view run, std::size_t first,
                                                         const char* readable_end,
                                                         ReferenceContext context,
                                                         Diagnostics& diagnostics, std::size_t base,
                                                         std::size_t limit, std::string& scratch);

}  // namespace tavnor::html
