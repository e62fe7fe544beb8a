// The HTML parser's options: the document's four limits plus the parser's own.
// The page loader passes page_options; tests and benchmarks pass their own.
#pragma once

#include <cstddef>

#include "dom/limits.h"

namespace tavnor::html {

struct ParseOptions {
    std::size_t max_nodes;        // handed to the Document
    std::size_t max_depth;        // handed to the Document
    std::size_t max_bytes;        // handed to the Document: bytes of node text
    std::size_t max_attributes;   // handed to the Document, and checked per start tag
    std::size_t max_input_bytes;  // enforced by Parser::push
    std::size_t max_token_bytes;  // enforced by the tokenizer
    std::size_t max_errors;       // most parse errors recorded by Diagnostics

    constexpr dom::Limits limits() const {
        return dom::Limits{max_nodes, max_depth, max_bytes, max_attributes};
    }
};

// What the page pipeline parses every page with.
inline constexpr ParseOptions page_options{
    .max_nodes = dom::page_limits.max_nodes,
    .max_depth = dom::page_limits.max_depth,
    .max_bytes = dom::page_limits.max_bytes,
    .max_attributes = dom::page_limits.max_attributes,
    .max_input_bytes = 8 * 1024 * 1024,
    .max_token_bytes = 1024 * 1024,
    .max_errors = 1024,
};

}  // namespace tavnor::html
