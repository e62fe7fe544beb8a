// The syntax tree of scripts and modules: one Expr type for statements and expressions.
// The lexer, the script parser and the module parser build it; the evaluator walks it and
// async continuations rebuild statements around settled values.
//
// Nodes are immutable once built and held through std::shared_ptr<const Expr>. Sharing is
// what the engine needs: a Function value keeps its syntax node alive after the parse that
// made it is gone, and a resumed async statement is a new node whose children are the old,
// untouched subtrees. An arena would have to live as long as the longest-lived function
// value of the page and could not be shared between rebuilt trees without copying, so
// reference counting is the simpler sound choice; the parser never creates cycles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "js/value.h"

namespace tavnor::js {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr {
    // The node kinds in declaration order; Kind's value is the index of the payload in `data`.
    enum class Kind : std::uint8_t {
        Literal,
        Array,
        Import,
        Ident,
        Member,
        Index,
        Call,
        New,
        Infix,
        Unary,
        Function,
        Await,
        Let,
        Return,
        If,
        While,
        Block,
    };

    // Any settled value: the parser makes Undefined, Bool, Number and String literals, and
    // a resumed await becomes a literal of whatever its promise settled with.
    struct Literal {
        Value value;
    };
    struct Array {
        std::vector<ExprPtr> elements;
    };
    // import(specifier)
    struct Import {
        ExprPtr specifier;
    };
    struct Ident {
        std::string name;
    };
    struct Member {
        ExprPtr object;
        std::string name;
    };
    struct Index {
        ExprPtr object;
        ExprPtr key;
    };
    struct Call {
        ExprPtr callee;
        std::vector<ExprPtr> arguments;
    };
    // new Name(arguments): the constructor is always an Ident.
    struct New {
        ExprPtr constructor;
        std::vector<ExprPtr> arguments;
    };
    // Every infix operator, `=`, `+=`, `-=` and postfix ++/-- (as += 1 / -= 1); `op` is
    // the operator's token text.
    struct Infix {
        std::string op;
        ExprPtr left;
        ExprPtr right;
    };
    // Prefix `!`, `+` or `-`.
    struct Unary {
        std::string op;
        ExprPtr operand;
    };
    // Declarations, function expressions and arrows alike; a declaration binds its name
    // through the Let around it. An arrow with an expression body has a Return as body.
    struct Function {
        std::vector<std::string> parameters;
        ExprPtr body;
        bool is_async = false;
    };
    struct Await {
        ExprPtr operand;
    };
    // let / var / const and function declarations.
    struct Let {
        std::string name;
        ExprPtr initialiser;
    };
    struct Return {
        ExprPtr value;
    };
    // `if` statements and the conditional operator.
    struct If {
        ExprPtr condition;
        ExprPtr then;
        ExprPtr otherwise;  // the else branch
    };
    // `while` loops and desugared `for` loops.
    struct While {
        ExprPtr condition;
        ExprPtr body;
    };
    // Programs, braced blocks, function bodies and desugared `for` loops.
    struct Block {
        std::vector<ExprPtr> statements;
    };

    using Data = std::variant<Literal, Array, Import, Ident, Member, Index, Call, New, Infix, Unary,
                              Function, Await, Let, Return, If, While, Block>;

    Data data;

    Kind kind() const { return static_cast<Kind>(data.index()); }
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(data);
    }
    // The payload when the node is of that kind, else null.
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&data);
    }
};

// A new shared node from its payload: make_node(Expr::Ident{"x"}).
template <class T>
ExprPtr make_node(T&& payload) {
    return std::make_shared<const Expr>(Expr{Expr::Data(std::forward<T>(payload))});
}

// A fresh Literal Undefined node (the placeholder of every missing part).
ExprPtr nil();

// A Literal node holding `value`.
ExprPtr make_literal(Value value);

// The kind's name as written above ("Literal", "Infix", ...), for dumps.
std::string_view kind_name(Expr::Kind kind);

}  // namespace tavnor::js
