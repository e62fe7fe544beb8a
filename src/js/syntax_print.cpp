// The source printer. Parentheses follow the parser's grouping rules: an operand is
// wrapped when its binding level is below what its position requires. Levels: 0 arrows
// with an expression body (their body extends to the end of the expression), 1 assignment,
// 2 the conditional, 3 to 8 the infix precedences, 9 unary and await, 10 everything that
// takes postfix operators.
#include "js/syntax_print.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace tavnor::js {
namespace {

// Turns a syntax tree back into source text, adding parentheses where an operand binds more
// loosely than its position allows. `statement` picks the statement forms and hands other nodes to
// `expression`, which compares the node's `level` with the required one and lets `bare` write the
// text. `bare` calls back into `expression` with the requirement of each operand position, and
// into the statement side for function bodies. All of it appends to the printer's single string,
// and a few steps insert at a remembered offset once the text after it is known.
constexpr int postfix_level = 10;
// One below the postfix level, so a unary operand of a member access is wrapped: `(-a).b` keeps
// its parentheses, while `-a.b` negates the member.
constexpr int unary_level = 9;

// Level 2 is absent because `level` gives it to the conditional. Operators not listed fall through
// to 8, the tightest infix level, so a new operator that binds more loosely needs its own row.
int infix_precedence(std::string_view op) {
    if (op == "=" || op == "+=" || op == "-=") return 1;
    if (op == "||") return 3;
    if (op == "&&") return 4;
    if (op == "==" || op == "!=" || op == "===" || op == "!==") return 5;
    if (op == "<" || op == ">" || op == "<=" || op == ">=") return 6;
    if (op == "+" || op == "-") return 7;
    return 8;
}

// An undefined literal stands for an omitted part: an initialiser, a return value, an else branch,
// or a piece of a for header. An explicit undefined in those places therefore prints in the short
// form too.
bool is_nil(const Expr& expr) {
    const auto* literal = expr.get_if<Expr::Literal>();
    return literal && literal->value.is<Value::Undefined>();
}

// Matches the literal `true`, not truthy values: a for condition of `1` is still printed.
bool is_true(const Expr& expr) {
    const auto* literal = expr.get_if<Expr::Literal>();
    const auto* flag = literal ? literal->value.get_if<Value::Bool>() : nullptr;
    return flag && flag->value;
}

// An arrow with an expression body (its Return), printed as `(a) => value`.
const Expr::Return* arrow_body(const Expr::Function& function) {
    return function.body->get_if<Expr::Return>();
}

// Gives how tightly the printed form of a node holds together. Statement kinds land in the default
// because `bare` already encloses them in parentheses of its own.
int level(const Expr& expr) {
    switch (expr.kind()) {
        case Expr::Kind::Function:
            return arrow_body(*expr.get_if<Expr::Function>()) ? 0 : postfix_level;
        case Expr::Kind::Infix:
            return infix_precedence(expr.get_if<Expr::Infix>()->op);
        case Expr::Kind::If:
            return 2;
        case Expr::Kind::Unary:
        case Expr::Kind::Await:
            return unary_level;
        default:
            return postfix_level;
    }
}

class Printer {
  public:
    // Apart from appends, text is inserted at offsets taken before an operand was printed. Nothing
    // ahead of such an offset moves, so the offsets held by outer calls stay right.
    std::string out;

    // `required` is the lowest level the position accepts without parentheses. In `(a + b) * c`
    // the left side needs 8 and the sum has 7, so it is wrapped; in `a + b * c` the right side
    // needs 8 and the product has 8, so it is not.
    void expression(const Expr& expr, int required) {
        bool wrap = level(expr) < required;
        if (const auto* literal = expr.get_if<Expr::Literal>();
            literal && required >= postfix_level && literal->value.is<Value::Number>())
            wrap = true;  // `1.x` would lex as `1.` and `x`
        if (wrap) out += '(';
        bare(expr);
        if (wrap) out += ')';
    }

    // `closed` means that an else belonging to an enclosing if will follow this statement. It is
    // passed to whatever ends the statement's text, so that an if in that position writes its own
    // else.
    void statement(const Expr& stmt, bool closed) {
        switch (stmt.kind()) {
            case Expr::Kind::Block:
                // `for_loop` writes nothing when it returns false, so the block can still be
                // printed in braces.
                if (!for_loop(stmt, closed)) braced(*stmt.get_if<Expr::Block>());
                return;
            case Expr::Kind::Let: {
                const auto& let = *stmt.get_if<Expr::Let>();
                const auto* function = let.initialiser->get_if<Expr::Function>();
                if (function && !arrow_body(*function) && function->body->is<Expr::Block>()) {
                    // A declaration keeps the body one level shallower than `let f = function`.
                    out += function->is_async ? "async function " : "function ";
                    out += let.name;
                    function_rest(*function);
                    out += ';';
                    return;
                }
                out += "let " + let.name;
                if (!is_nil(*let.initialiser)) {
                    out += " = ";
                    expression(*let.initialiser, 0);
                }
                out += ';';
                return;
            }
            case Expr::Kind::Return: {
                const auto& value = *stmt.get_if<Expr::Return>()->value;
                out += "return";
                if (!is_nil(value)) {
                    out += ' ';
                    expression(value, 0);
                }
                out += ';';
                return;
            }
            case Expr::Kind::If: {
                // A conditional expression statement prints as an if statement: same tree.
                const auto& n = *stmt.get_if<Expr::If>();
                out += "if (";
                expression(*n.condition, 0);
                out += ") ";
                bool has_else = !is_nil(*n.otherwise);
                // When this if has an else, the then branch must not leave an if open. With `a`
                // true leading to `if (b) c;` and `d` as the outer else, the output is `if (a) if
                // (b) c; else undefined; else d;`, and the last else binds to the outer if.
                statement(*n.then, closed || has_else);
                if (has_else || closed) {
                    // An explicit `else undefined` keeps a following else off this if.
                    out += " else ";
                    statement(*n.otherwise, closed);
                }
                return;
            }
            case Expr::Kind::While: {
                const auto& n = *stmt.get_if<Expr::While>();
                out += "while (";
                expression(*n.condition, 0);
                out += ") ";
                statement(*n.body, closed);
                return;
            }
            default: {
                // The check runs on the printed text because the first word may come from a deeply
                // nested left operand. A call whose callee is a block-bodied function begins with
                // `function`, so the statement becomes `(function () { }(x));`.
                std::size_t start = out.size();
                expression(stmt, 0);
                if (starts_with_statement_word(std::string_view(out).substr(start))) {
                    out.insert(start, 1, '(');
                    out += ')';
                }
                out += ';';
                return;
            }
        }
    }

  private:
    // Words that make a statement of their own when they open one.
    static bool starts_with_statement_word(std::string_view text) {
        // Takes the longest identifier-like prefix, so `iffy` is not mistaken for `if`. Bytes from
        // 0x80 up count as part of the word, and the casts keep `isalnum` within its valid range.
        // Text opening with a quote or bracket gives an empty word, which matches nothing.
        std::size_t end = 0;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                text[end] == '$' || static_cast<unsigned char>(text[end]) >= 0x80))
            ++end;
        std::string_view word = text.substr(0, end);
        for (std::string_view keyword :
             {"let", "var", "const", "return", "if", "while", "for", "function", "else"})
            if (word == keyword) return true;
        return false;
    }

    // The closing brace shields an inner if from a following else, so the statements inside start
    // again with `closed` false. An empty block prints as `{ }`.
    void braced(const Expr::Block& block) {
        out += '{';
        for (const ExprPtr& s : block.statements) {
            out += ' ';
            statement(*s, false);
        }
        out += " }";
    }

    // Block[init, While(condition, Block[body, update])] is what a for loop becomes;
    // printing it back as one keeps the depths of the original.
    bool for_loop(const Expr& stmt, bool closed) {
        // The caller must pass a Block, as the result is dereferenced. All shape tests come before
        // the first output, which keeps a false return free of side effects.
        const auto& outer = *stmt.get_if<Expr::Block>();
        if (outer.statements.size() != 2) return false;
        const auto* loop = outer.statements[1]->get_if<Expr::While>();
        if (!loop) return false;
        const auto* inner = loop->body->get_if<Expr::Block>();
        if (!inner || inner->statements.size() != 2) return false;
        out += "for (";
        const Expr& init = *outer.statements[0];
        if (is_nil(init)) {
            out += ';';
        } else {
            // Printing the initialiser as a statement allows `let i = 0` and also supplies the
            // first semicolon. The header for `i = 0`, `i < 3` and `i += 1` comes out as `for (i =
            // 0; i < 3; i += 1)`; with the three parts omitted it is `for (;;)`.
            statement(init, false);
        }
        if (!is_true(*loop->condition)) {
            out += ' ';
            expression(*loop->condition, 0);
        }
        out += ';';
        if (!is_nil(*inner->statements[1])) {
            out += ' ';
            expression(*inner->statements[1], 0);
        }
        out += ") ";
        statement(*inner->statements[0], closed);
        return true;
    }

    // Shared by declarations and function expressions, which write the keyword and any name first.
    // A body that is a single statement instead of a Block is given braces here.
    void function_rest(const Expr::Function& function) {
        out += '(';
        list(function.parameters);
        out += ") ";
        if (const auto* block = function.body->get_if<Expr::Block>()) {
            braced(*block);
        } else {
            out += "{ ";
            statement(*function.body, false);
            out += " }";
        }
    }

    void list(const std::vector<std::string>& names) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) out += ", ";
            out += names[i];
        }
    }

    // Commas and the closing bracket delimit the items, so even an arrow or an assignment needs no
    // parentheses.
    void list(const std::vector<ExprPtr>& items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            expression(*items[i], 0);
        }
    }

    void literal(const Value& value) {
        switch (value.kind()) {
            case Value::Kind::Bool:
                out += value.get_if<Value::Bool>()->value ? "true" : "false";
                return;
            case Value::Kind::Number:
                number(value.get_if<Value::Number>()->value);
                return;
            case Value::Kind::String:
                string(*value.get_if<Value::String>()->text);
                return;
            default:
                out += "undefined";
                return;  // engine values have no source form
        }
    }

    // Digits only: the lexer reads no sign, exponent or letters. Overflowed literals were
    // infinity and print as a digit string that overflows again.
    void number(double value) {
        // Negative zero is not less than zero, so `signbit` is what catches it.
        if (std::isnan(value) || value < 0 || std::signbit(value)) {
            out += "undefined";
            return;
        }
        if (std::isinf(value)) {
            // This is 1e400, beyond the largest double of about 1.8e308, so it reads back as
            // infinity.
            out += '1';
            out.append(400, '0');
            return;
        }
        // Fixed notation spells out the zeros: the largest doubles need 309 digits before the
        // point, and the smallest more than 300 places after it.
        char buffer[1100];
        auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
        out.append(buffer, end);
    }

    // Escapes just the quote, the backslash, newline, carriage return and tab; other bytes are
    // copied unchanged, unlike in the dump. For a quote or backslash, the first test adds the
    // escape and the last branch then adds the character itself.
    void string(std::string_view text) {
        out += '"';
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\n') {
                out += "\\n";
            } else if (c == '\r') {
                out += "\\r";
            } else if (c == '\t') {
                out += "\\t";
            } else {
                out += c;
            }
        }
        out += '"';
    }

    // Leaves the parentheses around the node to `expression`, so operands go through `expression`
    // and not straight back here.
    void bare(const Expr& expr) {
        switch (expr.kind()) {
            case Expr::Kind::Literal:
                literal(expr.get_if<Expr::Literal>()->value);
                return;
            case Expr::Kind::Array:
                out += '[';
                list(expr.get_if<Expr::Array>()->elements);
                out += ']';
                return;
            case Expr::Kind::Import:
                out += "import(";
                expression(*expr.get_if<Expr::Import>()->specifier, 0);
                out += ')';
                return;
            case Expr::Kind::Ident:
                out += expr.get_if<Expr::Ident>()->name;
                return;
            case Expr::Kind::Member: {
                const auto& n = *expr.get_if<Expr::Member>();
                expression(*n.object, postfix_level);
                out += '.' + n.name;
                return;
            }
            case Expr::Kind::Index: {
                const auto& n = *expr.get_if<Expr::Index>();
                expression(*n.object, postfix_level);
                out += '[';
                expression(*n.key, 0);
                out += ']';
                return;
            }
            case Expr::Kind::Call: {
                const auto& n = *expr.get_if<Expr::Call>();
                expression(*n.callee, postfix_level);
                out += '(';
                list(n.arguments);
                out += ')';
                return;
            }
            case Expr::Kind::New: {
                const auto& n = *expr.get_if<Expr::New>();
                out += "new ";
                const auto* name = n.constructor->get_if<Expr::Ident>();
                out += name ? name->name : "Object";
                out += '(';
                list(n.arguments);
                out += ')';
                return;
            }
            case Expr::Kind::Infix: {
                const auto& n = *expr.get_if<Expr::Infix>();
                int p = infix_precedence(n.op);
                // A conditional or assignment on the left would swallow the operator.
                expression(*n.left, std::max(p, 3));
                out += ' ' + n.op + ' ';
                // Assignment groups to the right, so `a = b = c` needs no parentheses. The other
                // operators group to the left, and an equal level on the right is wrapped: `a - (b
                // - c)` needs 8 there but has 7, while `(a - b) - c` prints as `a - b - c`.
                expression(*n.right, p == 1 ? 1 : p + 1);
                return;
            }
            case Expr::Kind::Unary: {
                const auto& n = *expr.get_if<Expr::Unary>();
                out += n.op;
                std::size_t start = out.size();
                expression(*n.operand, unary_level);
                // `- -a` must not become the token `--`.
                if (out.size() > start && (out[start] == '-' || out[start] == '+'))
                    out.insert(start, 1, ' ');
                return;
            }
            case Expr::Kind::Function: {
                const auto& n = *expr.get_if<Expr::Function>();
                if (const auto* body = arrow_body(n)) {
                    out += n.is_async ? "async (" : "(";
                    list(n.parameters);
                    out += ") => ";
                    // An arrow's body runs to the end of the expression, so it takes any level;
                    // the arrow itself has level 0 and is wrapped wherever an operand is required
                    // to bind tighter.
                    expression(*body->value, 0);
                    return;
                }
                out += n.is_async ? "async function " : "function ";
                function_rest(n);
                return;
            }
            case Expr::Kind::Await:
                out += "await ";
                expression(*expr.get_if<Expr::Await>()->operand, unary_level);
                return;
            case Expr::Kind::If: {
                const auto& n = *expr.get_if<Expr::If>();
                // The condition and middle operand need at least `||` level, so a conditional or
                // assignment there is wrapped. The last operand accepts anything, which lets `a ?
                // b : c ? d : e` print as a plain chain.
                expression(*n.condition, 3);
                out += " ? ";
                expression(*n.then, 3);
                out += " : ";
                expression(*n.otherwise, 0);
                return;
            }
            case Expr::Kind::Let:
            case Expr::Kind::Return:
            case Expr::Kind::While:
            case Expr::Kind::Block:
                // Statements inside expressions only come from engine-built trees.
                out += "(function () { ";
                statement(expr, false);
                out += " })";
                return;
        }
    }
};

}  // namespace

// The outermost block is unwrapped here because `statement` would put braces around it or print a
// matching pair of statements as a for loop. Its statements get a line each; a program that is not
// a Block prints without a trailing newline.
std::string print_program(const Expr& program) {
    Printer printer;
    if (const auto* block = program.get_if<Expr::Block>()) {
        for (const ExprPtr& s : block->statements) {
            printer.statement(*s, false);
            printer.out += '\n';
        }
    } else {
        printer.statement(program, false);
    }
    return printer.out;
}

// Level 0 accepts every expression without outer parentheses. The check for a leading statement
// word is not applied, so a function expression comes out starting with `function`.
std::string print_expression(const Expr& expression) {
    Printer printer;
    printer.expression(expression, 0);
    return printer.out;
}

}  // namespace tavnor::js
