// What a successful parse hands back: the document, the markup errors met on the
// way and the quirks flag. The page loader keeps only the document.
#pragma once

#include <vector>

#include "dom/document.h"
#include "html/diagnostics.h"

namespace tavnor::html {

struct ParseResult {
    dom::Document document;
    std::vector<ParseError> errors;  // in the order they were reported, at most the cap
    bool truncated = false;          // some errors were dropped at the cap
    bool quirks = true;              // no doctype, or one that forces quirks or is not "html"
};

}  // namespace tavnor::html
