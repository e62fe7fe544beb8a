// What each kind of prepared node does when it runs (prepared_run.cpp); prepare.cpp
// picks one of these for each node it builds. Statements (Let, Return, If, While,
// Block) leave `out` as it was: no one reads a statement's value.
#pragma once

#include "js/prepared.h"

namespace tavnor::js::prepared {

bool run_literal(const Node& node, Frame& frame, Value& out);
bool run_local(const Node& node, Frame& frame, Value& out);  // a name with a slot
bool run_name(const Node& node, Frame& frame, Value& out);   // any other name
bool run_infix(const Node& node, Frame& frame, Value& out);
bool run_assign_local(const Node& node, Frame& frame, Value& out);
bool run_assign_name(const Node& node, Frame& frame, Value& out);
bool run_assign_member(const Node& node, Frame& frame, Value& out);
bool run_assign_other(const Node& node, Frame& frame, Value& out);
bool run_unary(const Node& node, Frame& frame, Value& out);
bool run_function(const Node& node, Frame& frame, Value& out);
bool run_member(const Node& node, Frame& frame, Value& out);
bool run_call(const Node& node, Frame& frame, Value& out);
bool run_call_method(const Node& node, Frame& frame, Value& out);
bool run_return(const Node& node, Frame& frame, Value& out);
bool run_if(const Node& node, Frame& frame, Value& out);
bool run_while(const Node& node, Frame& frame, Value& out);
bool run_block(const Node& node, Frame& frame, Value& out);
bool run_let(const Node& node, Frame& frame, Value& out);       // a name with a slot
bool run_let_name(const Node& node, Frame& frame, Value& out);  // in a scope without slots
bool run_tree(const Node& node, Frame& frame, Value& out);      // handed to the tree walker

// The nodes of prepared_numbers.cpp: `a op b` whose sides are names or literals,
// and `x = a op b` with an arithmetic operator, for a local x or a name x, as an
// expression or as a statement (whose value no one reads).
enum class NumberNode : std::uint8_t {
    Infix,
    AssignLocal,
    AssignName,
    AssignLocalStatement,
    AssignNameStatement
};
// The run function for that node with that operator and those kinds of sides
// (each Literal, Local or Name; a literal side must hold a number); null where
// there is none.
Run number_run(NumberNode what, Op op, Leaf left, Leaf right);

// The binding a name without a slot finds from frame.names, or null when none does;
// through the node's cache.
Value* find_name(const Node& name, Frame& frame);

}  // namespace tavnor::js::prepared
