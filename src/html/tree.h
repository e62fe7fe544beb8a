// Tree construction: drives the tokenizer over the normalised text and builds the
// Document. Called by the parser front end (parser.h), which most code should use.
#pragma once

#include <expected>
#include <string_view>

#include "html/error.h"
#include "html/options.h"
#include "html/parse_result.h"

namespace tavnor::html {

// Builds the document of `text`, which must already be normalised (valid UTF-8,
// line breaks folded to LF, no byte-order mark). Any tokenizer or document error
// ends the parse; no partial document is returned.
std::expected<ParseResult, Error> build(std::string_view text, const ParseOptions& options);

}  // namespace tavnor::html
