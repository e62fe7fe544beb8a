// Small helpers of the syntax tree.
#include "js/ast.h"

namespace tavnor::js {

// Wraps values in fresh Literal nodes for the code that builds or rebuilds trees, and gives each
// node kind a printable name.
ExprPtr nil() {
    return make_node(Expr::Literal{Value::undefined()});
}

ExprPtr make_literal(Value value) {
    return make_node(Expr::Literal{std::move(value)});
}

// The views point at string literals, so they stay valid for the whole run. The switch has no
// default case, so a compiler that checks enum switches can point out a kind added to Expr::Kind
// without a name here.
std::string_view kind_name(Expr::Kind kind) {
    switch (kind) {
        case Expr::Kind::Literal:
            return "Literal";
        case Expr::Kind::Array:
            return "Array";
        case Expr::Kind::Import:
            return "Import";
        case Expr::Kind::Ident:
            return "Ident";
        case Expr::Kind::Member:
            return "Member";
        case Expr::Kind::Index:
            return "Index";
        case Expr::Kind::Call:
            return "Call";
        case Expr::Kind::New:
            return "New";
        case Expr::Kind::Infix:
            return "Infix";
        case Expr::Kind::Unary:
            return "Unary";
        case Expr::Kind::Function:
            return "Function";
        case Expr::Kind::Await:
            return "Await";
        case Expr::Kind::Let:
            return "Let";
        case Expr::Kind::Return:
            return "Return";
        case Expr::Kind::If:
            return "If";
        case Expr::Kind::While:
            return "While";
        case Expr::Kind::Block:
            return "Block";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

}  // namespace tavnor::js
