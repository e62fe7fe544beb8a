// The text form of syntax trees and parsed modules that `tavnor-dump script` and
// `tavnor-dump module` print and golden tests compare: one node per line, indented two
// spaces per depth, the node kind followed by its names, operators and literal values.
#pragma once

#include <string>

#include "js/ast.h"
#include "js/module_syntax.h"

namespace tavnor::js {

std::string dump(const Expr& node);
std::string dump(const Module& module);

// A value as a dump shows it: undefined, true, 1.5, "text" (quoted, escaped), or the
// kind's name for values that only the engine makes.
std::string dump_value(const Value& value);

}  // namespace tavnor::js
