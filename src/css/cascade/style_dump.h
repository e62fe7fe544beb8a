// The computed-style dump: every element of a document in document order with its
// computed values and custom properties, one item per line. Printed by
// `tavnor-dump style` and compared by the style golden tests.
#pragma once

#include <iosfwd>
#include <string>

#include "css/cascade/cascade.h"
#include "dom/document.h"

namespace tavnor::css {

// "<name>" indented two spaces per depth below the document's children, then
// "  name: value" lines in name order and "  --name: value" lines, each two spaces
// deeper than the element. An element whose computation fails shows
// "  #failed ERROR" and passes an empty style to its children. Line breaks and
// tabs inside values print as \n, \r and \t so that every item stays on its line.
// Written to `out` element by element: the whole dump of a page whose elements
// share one long value is many times the page's size and is never held at once.
void write_styles(std::ostream& out, const Prepared& prepared, const dom::Document& document,
                  const Interaction& interaction);

// The same dump as one string, for pages small enough to hold it (the golden tests).
std::string dump_styles(const Prepared& prepared, const dom::Document& document,
                        const Interaction& interaction);

}  // namespace tavnor::css
