// The computed-style dump: every element of a document in document order with its
// computed values and custom properties, one item per line. Printed by
// `tavnor-dump style` and compared by the style golden tests.
#pragma once

#include <string>

#include "css/cascade.h"
#include "dom/document.h"

namespace tavnor::css {

// "<name>" indented two spaces per depth below the document's children, then
// "  name: value" lines in name order and "  --name: value" lines, each two spaces
// deeper than the element. An element whose computation fails shows
// "  #failed ERROR" and passes an empty style to its children. Line breaks and
// tabs inside values print as \n, \r and \t so that every item stays on its line.
std::string dump_styles(const Prepared& prepared, const dom::Document& document,
                        const Interaction& interaction);

}  // namespace tavnor::css
