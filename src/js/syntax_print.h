// Source text for a syntax tree: prints a parsed program back as a script that parses to
// the same tree. The fuzz target and the parser tests use it to check that parsing is
// stable; trees that only the engine builds (literals of engine values) print a stand-in.
#pragma once

#include <string>

#include "js/ast.h"

namespace tavnor::js {

// A program Block as script text (its statements, unbraced).
std::string print_program(const Expr& program);

// One expression as source text, with the fewest parentheses its grouping needs.
std::string print_expression(const Expr& expression);

}  // namespace tavnor::js
