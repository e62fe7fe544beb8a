// The stable text form of a parsed document (the html5lib tree-construction
// format), printed by "tavnor-dump tree" and compared by the golden tests.
#pragma once

#include <iosfwd>
#include <string>

#include "dom/document.h"
#include "html/parse_result.h"

namespace tavnor::html {

// One line per node: "| " and two spaces per depth below the document node, then
// <name>, "text", <!-- data --> or <!DOCTYPE name>; attributes follow their element
// one level deeper as name="value", in stored (sorted) order.
std::string dump_tree(const dom::Document& document);

// dump_tree, then "#errors N", one "OFFSET CODE" line per error, "#truncated B"
// and "#quirks B".
std::string dump_result(const ParseResult& result);

// The same dumps written to `out` node by node, for tavnor-dump: the indentation of
// a deep tree makes its dump many times the page's size, and it is never held at once.
void write_tree(std::ostream& out, const dom::Document& document);
void write_result(std::ostream& out, const ParseResult& result);

}  // namespace tavnor::html
