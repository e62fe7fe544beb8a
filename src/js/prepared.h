// Prepared function bodies: a function's body turned, on its first call, into a
// tree of nodes that each know what they do. A name the call scope can bind is
// read and written through its slot (scope.h) instead of being searched for by
// text, and each infix node knows its operator.
//
// A prepared body does exactly what the tree walker does with the same syntax: the
// same steps in the same order, the same charges, the same messages, the same
// effects on scopes and the document. The one check it leaves out is the depth
// check: a body is run prepared only when its deepest node's depth is within the
// limit, so that check could never fail; otherwise the call goes to the tree walker.
// Rare node kinds are handed to the tree walker as they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "js/ast.h"
#include "js/operators.h"
#include "js/scope.h"
#include "js/value.h"

namespace tavnor::js {

struct PreparedBody;

namespace prepared {

struct Node;

// One running call of a prepared body.
struct Frame {
    Engine& engine;
    dom::Document& document;
    std::size_t scope;  // the call scope
    // Where a name without a slot is looked for: the scope the function was defined in
    // (the call scope binds only the names that have slots), or the global scope for a
    // program.
    std::size_t names;
    std::size_t depth;  // the body's depth; a node runs at depth + its level
    Value* slots;       // the call scope's slots
    std::uint64_t* bound;
    Message failure;  // what ended the call, when a node returns false
    // A return of the body, kept here rather than in the engine's `returned`: nothing
    // but the body's own statements reads it, and the engine's is left as the caller had
    // it, which is what saving, clearing and restoring it around the body comes to.
    // The value is made where the caller wants the call's value.
    bool returning = false;
    Value& returned;
};

// What a child that is a name or a literal is, for the nodes that read it in place.
enum class Leaf : std::uint8_t { None, Literal, Local, Name };

// Evaluates the node into `out`; false with frame.failure set when it fails.
using Run = bool (*)(const Node& node, Frame& frame, Value& out);

struct Node {
    Run run = nullptr;
    Op op = Op::Unknown;  // infix nodes
    Leaf leaf = Leaf::None;
    bool is_infix = false;  // an operator other than an assignment
    // A call whose callee is a name and whose arguments change no binding: the callee
    // is called where its binding keeps it, without a copy.
    bool callee_in_place = false;
    // A call node's last callee, a Function node, and its prepared body (null: none):
    // most call sites call one function, and then find its body here. The engine keeps
    // every prepared body, and with it its Function node, for its life.
    mutable const Expr* callee_function = nullptr;
    mutable const PreparedBody* callee_body = nullptr;
    // Where a name without a slot was last found, from which scope, and the count of
    // binding changes then (scope.h): good while that count stands still.
    mutable Value* found = nullptr;
    mutable std::size_t found_from = 0;
    mutable std::uint64_t found_at = 0;
    std::uint16_t level = 0;  // depth below the body
    std::uint32_t slot = 0;   // a local name's slot; a unary operator's character
    std::uint32_t count = 0;  // entries of `list`
    const Node* a = nullptr;  // the children, by kind (see prepare.cpp)
    const Node* b = nullptr;
    const Node* c = nullptr;
    const Node* const* list = nullptr;
    const ExprPtr* source = nullptr;    // the syntax node
    const std::string* name = nullptr;  // a name or member name
    std::size_t hash = 0;               // name_hash(*name)
    const Value* value = nullptr;       // a literal's value
    double number = 0;                  // a number literal's value
};

}  // namespace prepared

struct PreparedBody {
    ExprPtr function;  // the Function node (or program); keeps every `source` and `name` alive
    Layout layout;     // `this`, then the parameters, then the body's declarations
    std::vector<std::uint32_t> parameter_slots;
    std::size_t call_charge = 0;  // what each call charges
    // No function is made in the body, so nothing can refer to a call's scope once the
    // call has returned: its slots are given back then.
    bool makes_no_functions = false;
    // Nor does anything in it go to the tree walker: every name the body reads without a
    // slot is looked for from the defining scope, so a call needs no entry in the arena.
    bool needs_no_scope_entry = false;
    std::deque<prepared::Node> nodes;  // a deque: nodes never move as more are added
    std::deque<std::vector<const prepared::Node*>> lists;
    const prepared::Node* root = nullptr;  // null when the body is not prepared
    std::size_t levels = 0;                // the deepest level of a prepared node
};

// The prepared form of a Function node. Its root is null when the function is
// async, or its body has more than `max_nodes` nodes or binds more than
// Layout::max_slots names; such a function is always run by the tree walker. Nodes deeper than
// `max_level` are left to the tree walker, which fails them with "call depth".
std::unique_ptr<PreparedBody> prepare(const ExprPtr& function, std::size_t max_level,
                                      std::size_t max_nodes);

// The prepared form of a script's program, run once in the global scope: no slots,
// every name found by its text.
std::unique_ptr<PreparedBody> prepare_program(const ExprPtr& program, std::size_t max_level,
                                              std::size_t max_nodes);

}  // namespace tavnor::js
