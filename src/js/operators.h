// The infix operators: their codes, read once from the token text, and what the
// arithmetic, comparison, equality and concatenation operators compute. Shared by
// the tree walker and prepared function bodies, so both give the same results.
#pragma once

#include <cstdint>
#include <string_view>

#include "js/convert.h"
#include "js/engine.h"

namespace tavnor::js {

enum class Op : std::uint8_t {
    Assign,
    AddAssign,
    SubAssign,
    And,
    Or,
    Add,
    Sub,
    Mul,
    Div,
    Rem,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    Equal,
    NotEqual,
    Unknown
};

// The operator of an Infix node, from its token text.
Op op_code(std::string_view op);

// The arithmetic, comparison and equality operators, both sides evaluated; "operator"
// for any other code. A concatenation is charged before it is built.
Outcome<Value> binary(Engine& engine, Op op, const Value& a, const Value& b);

// truth() without the call for the booleans that comparisons give conditions.
inline bool test(const Value& value) {
    if (const Value::Bool* flag = value.get_if<Value::Bool>()) return flag->value;
    return truth(value);
}

}  // namespace tavnor::js
