// The script parser: statements by recursive descent, expressions by precedence climbing.
// Every recursion passes a depth that is checked against nesting_limit before the stack
// grows, so hostile input (thousands of '(' or nested arrows) ends with a message.
#include "js/parser.h"

#include <charconv>
#include <cstdlib>
#include <optional>

namespace tavnor::js {
namespace {

// Turns script text into a syntax tree, or into the message of the first error. parse lexes the
// source and has a Parser read one unbraced block; statements call expr, expr takes a first
// operand and then loops over the operators after it, and function and arrow bodies lead back to
// block. The rules share one cursor over the token list, and a rule starts where its caller left
// that cursor. A failure is returned through the callers at once, except in operand, which drops a
// failed try at an arrow's parameters and moves the cursor back. Each recursive rule is handed a
// depth that grows with nesting, and stmt and expr check it.
std::unexpected<std::string> fail(std::string_view message) {
    return std::unexpected(std::string(message));
}

// Infix precedence, higher binds tighter; 0 for a token that is not an infix operator.
int precedence(std::string_view op) {
    // Tokens such as `)`, `,` and `;` give 0, which ends expr's operator loop and hands the token
    // back to the rule that called it. Calls, members and indexes also give 0 but are handled
    // before expr asks for a precedence.
    if (op.size() == 1) {
        switch (op[0]) {
            case '=':
                return 1;
            case '?':
                return 2;
            case '<':
            case '>':
                return 6;
            case '+':
            case '-':
                return 7;
            case '*':
            case '/':
            case '%':
                return 8;
            default:
                return 0;
        }
    }
    if (op == "+=" || op == "-=") return 1;
    if (op == "||") return 3;
    if (op == "&&") return 4;
    if (op == "==" || op == "!=" || op == "===" || op == "!==") return 5;
    if (op == "<=" || op == ">=") return 6;
    return 0;
}

// Has to name the same operators as precedence level 1, because expr uses it to make exactly that
// level group from the right.
bool is_assignment(std::string_view op) {
    return op == "=" || op == "+=" || op == "-=";
}

// A number token's value. Tokens are digits with at most one '.', so the only failures of
// from_chars are values out of range; strtod then gives infinity or the nearest subnormal.
std::optional<double> number_value(const std::string& token) {
    // from_chars would also accept a leading minus, "inf" and "nan", so the first character must
    // be a digit before it is asked.
    if (token.empty() || token[0] < '0' || token[0] > '9') return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // from_chars leaves value as it was when the number is out of range, so returning value here
    // would turn a huge number into 0.
    if (error == std::errc::result_out_of_range) return std::strtod(token.c_str(), nullptr);
    // The whole token must be used up; otherwise its leading digits would pass for the number.
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

ExprPtr literal_one() {
    return make_literal(Value::number(1));
}

}  // namespace

// An unbraced block stops only at the end of input, so no check for leftover tokens is needed. A
// stray `}` at the top level reaches operand and fails with "unsupported expression".
Parsed<ExprPtr> parse(std::string_view source) {
    auto tokens = lex(source);
    if (!tokens) return std::unexpected(std::move(tokens.error()));
    Parser parser(std::move(*tokens));
    return parser.block(0, false);
}

// The view refers to the stored token, not to the cursor, so it keeps its text after the cursor
// moves on. expr depends on this when it tests for `++` after stepping past it.
std::string_view Parser::peek(std::size_t ahead) const {
    std::size_t at = cursor_ + ahead;
    return at < tokens_.size() ? std::string_view(tokens_[at]) : std::string_view();
}

// A mismatch leaves the cursor where it was, so callers can try one token after another.
bool Parser::eat(std::string_view text) {
    if (at_end()) return text.empty();
    if (tokens_[cursor_] != text) return false;
    ++cursor_;
    return true;
}

Parsed<void> Parser::need(std::string_view text) {
    if (eat(text)) return {};
    return fail("expected " + std::string(text));
}

Parsed<std::string> Parser::take() {
    if (at_end()) return fail("unexpected end");
    return tokens_[cursor_++];
}

// Only the first character is tested, so reserved words pass too; that lets a member be called
// `x.return`.
Parsed<std::string> Parser::name() {
    if (at_end()) return fail("unexpected end");
    if (!starts_identifier(tokens_[cursor_])) return fail("identifier");
    return tokens_[cursor_++];
}

// With `braced`, the caller has already taken the `{`, and this call takes the matching `}`.
Parsed<ExprPtr> Parser::block(int depth, bool braced) {
    std::vector<ExprPtr> statements;
    for (;;) {
        // Extra semicolons make no nodes: `;;a;` gives a block with one statement.
        while (eat(";")) {
        }
        if (at_end()) {
            if (braced) return fail("expected }");
            break;
        }
        if (braced && eat("}")) break;
        auto statement = stmt(depth + 1);
        if (!statement) return statement;
        statements.push_back(std::move(*statement));
    }
    return make_node(Expr::Block{std::move(statements)});
}

// `async` needs both `function` and a name after it to be a declaration. An unnamed `async
// function (` is left to operand, while a statement that starts with plain `function` must have a
// name.
bool Parser::at_function_declaration() const {
    if (peek() == "function") return true;
    return peek() == "async" && peek(1) == "function" && starts_identifier(peek(2));
}

Parsed<ExprPtr> Parser::stmt(int depth) {
    // A statement inside n pairs of braces runs at depth n + 1 and its expression at n + 2. With
    // 30 pairs the expression is at 32 and passes; with 31 it is at 33 and fails with "expression
    // limit".
    if (depth > nesting_limit) return fail("nesting limit");
    std::string_view token = peek();
    // A `{` at the start of a statement opens a block; there is no rule for object literals.
    if (token == "{") {
        ++cursor_;
        return block(depth, true);
    }
    // The three keywords give the same Let node, one name each. After `let a = 1` a comma would
    // start the next statement, where operand refuses it.
    if (token == "let" || token == "var" || token == "const") {
        ++cursor_;
        auto declared = name();
        if (!declared) return std::unexpected(std::move(declared.error()));
        ExprPtr initialiser;
        if (eat("=")) {
            auto value = expr(depth + 1, 0);
            if (!value) return value;
            initialiser = std::move(*value);
        } else {
            // A missing part becomes a nil() node rather than an empty pointer, because the
            // builder in prepare.cpp dereferences each child without a test.
            initialiser = nil();
        }
        eat(";");
        return make_node(Expr::Let{std::move(*declared), std::move(initialiser)});
    }
    if (at_function_declaration()) {
        bool is_async = eat("async");
        if (auto ok = need("function"); !ok) return std::unexpected(std::move(ok.error()));
        auto declared = name();
        if (!declared) return std::unexpected(std::move(declared.error()));
        if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
        auto function = function_rest(depth, is_async);
        if (!function) return function;
        eat(";");
        // The same tree as `let f = function (...) {...}`, so code that walks the tree needs no
        // case for declarations.
        return make_node(Expr::Let{std::move(*declared), std::move(*function)});
    }
    if (token == "return") {
        ++cursor_;
        ExprPtr value;
        // Only the end of input, `;` or `}` make a bare return; whatever else follows is read as
        // the value.
        if (!at_end() && peek() != ";" && peek() != "}") {
            auto returned = expr(depth + 1, 0);
            if (!returned) return returned;
            value = std::move(*returned);
        } else {
            value = nil();
        }
        eat(";");
        return make_node(Expr::Return{std::move(value)});
    }
    if (token == "if" || token == "while") {
        bool is_if = token == "if";
        ++cursor_;
        if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
        auto condition = expr(depth + 1, 0);
        if (!condition) return condition;
        if (auto ok = need(")"); !ok) return std::unexpected(std::move(ok.error()));
        auto body = stmt(depth + 1);
        if (!body) return body;
        // A while is finished here, so an `else` after its body is not taken by it.
        if (!is_if) return make_node(Expr::While{std::move(*condition), std::move(*body)});
        ExprPtr otherwise;
        // The innermost `if` still open takes the `else`. Each `else if` is a statement one level
        // deeper, so the 32nd `if` of a top-level chain is at depth 32, its condition at 33, and
        // the parse fails.
        if (eat("else")) {
            auto branch = stmt(depth + 1);
            if (!branch) return branch;
            otherwise = std::move(*branch);
        } else {
            otherwise = nil();
        }
        return make_node(Expr::If{std::move(*condition), std::move(*body), std::move(otherwise)});
    }
    if (token == "for") return for_loop(depth);
    auto expression = expr(depth + 1, 0);
    if (!expression) return expression;
    // The semicolon is optional, so a statement that begins with `(` or `[` after one without `;`
    // is read as a call or an index on it.
    eat(";");
    return expression;
}

// for (init; condition; update) body  ==>  { init; while (condition) { body; update } }
Parsed<ExprPtr> Parser::for_loop(int depth) {
    ++cursor_;  // for
    if (!eat("(")) return fail("expected (");
    ExprPtr init;
    if (eat(";")) {
        init = nil();
    } else {
        // stmt takes the `;` after the first part itself, which is why none is asked for here,
        // unlike after the condition.
        auto statement = stmt(depth + 1);
        if (!statement) return statement;
        init = std::move(*statement);
    }
    ExprPtr condition;
    if (eat(";")) {
        // An empty condition counts as true, so `for (;;)` loops until something in the body ends
        // it.
        condition = make_literal(Value::boolean(true));
    } else {
        auto test = expr(depth + 1, 0);
        if (!test) return test;
        if (auto ok = need(";"); !ok) return std::unexpected(std::move(ok.error()));
        condition = std::move(*test);
    }
    ExprPtr update;
    if (peek() == ")") {
        update = nil();
    } else {
        auto step = expr(depth + 1, 0);
        if (!step) return step;
        update = std::move(*step);
    }
    if (auto ok = need(")"); !ok) return std::unexpected(std::move(ok.error()));
    auto body = stmt(depth + 1);
    if (!body) return body;
    // `for (let i = 0; i < 3; i += 1) f(i)` becomes a block of `let i = 0` and a while on `i < 3`,
    // whose body is a block of `f(i)` and `i += 1`. Putting the update last is enough because the
    // parser builds no node for `continue` that could skip it.
    auto loop_body = make_node(Expr::Block{{std::move(*body), std::move(update)}});
    auto loop = make_node(Expr::While{std::move(condition), std::move(loop_body)});
    return make_node(Expr::Block{{std::move(init), std::move(loop)}});
}

// Reads one operand and then every operator that binds at least as tightly as min_precedence; a
// looser one is left for the caller's loop.
Parsed<ExprPtr> Parser::expr(int depth, int min_precedence) {
    if (depth > nesting_limit) return fail("expression limit");
    // operand takes its first token without a bounds check and relies on this one.
    if (at_end()) return fail("unexpected end");
    bool is_arrow = false;
    auto first = operand(depth, is_arrow);
    if (!first || is_arrow) return first;  // an arrow's body already took the rest
    ExprPtr left = std::move(*first);
    // A chain like `a.b.c` or `a + b + c` nests the tree to the left without raising depth, so the
    // depth check does not bound it; this counter does. The 31st application passes and the 32nd
    // fails, even if the expression ends there.
    int chain = chain_limit;
    while (!at_end()) {
        std::string_view token = peek();
        // Postfix operators are applied whatever min_precedence is, so they bind tighter than any
        // infix one: in `a + b(c)` the call joins b while the right side of `+` is read.
        if (token == "++" || token == "--") {
            ++cursor_;
            left =
                make_node(Expr::Infix{token == "++" ? "+=" : "-=", std::move(left), literal_one()});
        } else if (token == "(") {
            ++cursor_;
            auto args = arguments(depth);
            if (!args) return std::unexpected(std::move(args.error()));
            left = make_node(Expr::Call{std::move(left), std::move(*args)});
        } else if (token == ".") {
            ++cursor_;
            auto member = name();
            if (!member) return std::unexpected(std::move(member.error()));
            left = make_node(Expr::Member{std::move(left), std::move(*member)});
        } else if (token == "[") {
            ++cursor_;
            auto key = expr(depth + 1, 0);
            if (!key) return key;
            if (!eat("]")) return fail("expected ]");
            left = make_node(Expr::Index{std::move(left), std::move(*key)});
        } else {
            int op_precedence = precedence(token);
            if (op_precedence == 0 || op_precedence < min_precedence) break;
            std::string op(token);
            ++cursor_;
            if (op == "?") {
                // The middle is read at 3, so an assignment or another conditional there needs
                // parentheses. The last part is read at 0 and takes both: `a ? b : c ? d : e`
                // groups as `a ? b : (c ? d : e)`.
                auto middle = expr(depth + 1, 3);
                if (!middle) return middle;
                if (!eat(":")) return fail("expected :");
                auto last = expr(depth + 1, 0);
                if (!last) return last;
                left = make_node(Expr::If{std::move(left), std::move(*middle), std::move(*last)});
            } else {
                // One level higher on the right makes operators group from the left: in `a - b -
                // c` the right side is read at 8, stops at the second `-`, and the loop builds `(a
                // - b) - c`. Assignments read it at 1 again, so `a = b = c` gives `a = (b = c)`.
                auto right = expr(depth + 1, is_assignment(op) ? 1 : op_precedence + 1);
                if (!right) return right;
                left = make_node(Expr::Infix{std::move(op), std::move(left), std::move(*right)});
            }
        }
        if (--chain == 0) return fail("chain limit");
    }
    return left;
}

Parsed<ExprPtr> Parser::operand(int depth, bool& is_arrow) {
    std::string token = tokens_[cursor_++];
    if (token == "!" || token == "+" || token == "-") {
        // 9 is above every infix level, so only postfix operators join the operand: `-a * b` is
        // `(-a) * b`, and `-a.b` negates the member.
        auto inner = expr(depth + 1, 9);
        if (!inner) return inner;
        return make_node(Expr::Unary{std::move(token), std::move(*inner)});
    }
    // The first character of a string token is not part of its text and is dropped.
    if (is_string_token(token)) return make_literal(Value::string(token.substr(1)));
    if (token == "(") {
        // An arrow's parameter list, or else a parenthesised expression.
        std::size_t after_paren = cursor_;
        // Tried first as parameters. `(a + b)` fails at `+`, and `(a)` succeeds but has no `=>`
        // after it; both go back to just after the parenthesis and are read again as an
        // expression. params builds no nodes and does not recurse, so the cursor is all there is
        // to restore.
        auto list = params();
        if (list && peek() == "=>") {
            ++cursor_;
            is_arrow = true;
            return arrow(depth, std::move(*list), false);
        }
        cursor_ = after_paren;
        auto inner = expr(depth + 1, 0);
        if (!inner) return inner;
        if (auto ok = need(")"); !ok) return std::unexpected(std::move(ok.error()));
        return inner;
    }
    if (token == "[") return array_literal(depth);
    if (token == "new") {
        // The constructor is a single name and the parentheses are required: `new A.B()` ends with
        // "expected (".
        auto constructor = name();
        if (!constructor) return std::unexpected(std::move(constructor.error()));
        if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
        auto args = arguments(depth);
        if (!args) return std::unexpected(std::move(args.error()));
        return make_node(
            Expr::New{make_node(Expr::Ident{std::move(*constructor)}), std::move(*args)});
    }
    if (token == "true" || token == "false") return make_literal(Value::boolean(token == "true"));
    if (token == "null" || token == "undefined") return nil();
    if (token == "await") {
        auto inner = expr(depth + 1, 9);
        if (!inner) return inner;
        return make_node(Expr::Await{std::move(*inner)});
    }
    if (token == "async") {
        if (eat("function")) {
            if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
            return function_rest(depth, true);
        }
        std::vector<std::string> list;
        // After `async` only an arrow can follow here, so a bad parameter list is an error at once
        // and nothing is tried again.
        if (eat("(")) {
            auto names = params();
            if (!names) return std::unexpected(std::move(names.error()));
            list = std::move(*names);
        } else {
            auto single = name();
            if (!single) return std::unexpected(std::move(single.error()));
            list.push_back(std::move(*single));
        }
        if (auto ok = need("=>"); !ok) return std::unexpected(std::move(ok.error()));
        return arrow(depth, std::move(list),
                     true);  // unlike other arrows, continues into the operator loop
    }
    if (token == "import") {
        if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
        auto specifier = expr(depth + 1, 0);
        if (!specifier) return specifier;
        if (auto ok = need(")"); !ok) return std::unexpected(std::move(ok.error()));
        return make_node(Expr::Import{std::move(*specifier)});
    }
    if (token == "function") {
        if (auto ok = need("("); !ok) return std::unexpected(std::move(ok.error()));
        return function_rest(depth, false);
    }
    // The keyword cases must come before this one, or `new` and `await` would be read as plain
    // names.
    if (starts_identifier(token)) {
        if (eat("=>")) {
            is_arrow = true;
            return arrow(depth, {std::move(token)}, false);
        }
        return make_node(Expr::Ident{std::move(token)});
    }
    if (auto number = number_value(token)) return make_literal(Value::number(*number));
    return fail("unsupported expression");
}

// After `function (` or `function NAME (`: the parameters and the braced body.
Parsed<ExprPtr> Parser::function_rest(int depth, bool is_async) {
    auto list = params();
    if (!list) return std::unexpected(std::move(list.error()));
    if (auto ok = need("{"); !ok) return std::unexpected(std::move(ok.error()));
    // Function bodies continue the depth of the code around them, so nested functions count
    // against the same limit as nested blocks.
    auto body = block(depth + 1, true);
    if (!body) return body;
    return make_node(Expr::Function{std::move(*list), std::move(*body), is_async});
}

Parsed<ExprPtr> Parser::array_literal(int depth) {
    std::vector<ExprPtr> elements;
    for (;;) {
        // Tested before each element, which allows `[]` and a trailing comma. It also precedes the
        // limit, so `]` may follow a comma after the 256th element, while a 257th element fails.
        if (eat("]")) break;
        if (elements.size() == array_limit) return fail("array limit");
        auto element = expr(depth + 1, 0);
        if (!element) return element;
        elements.push_back(std::move(*element));
        if (eat("]")) break;
        if (!eat(",")) return fail("expected ,");
    }
    return make_node(Expr::Array{std::move(elements)});
}

// Starts after the `(` and takes the `)`. A trailing comma fails, since a name must follow each
// comma. Repeated names are kept in the list; prepare gives them one slot.
Parsed<std::vector<std::string>> Parser::params() {
    std::vector<std::string> list;
    if (eat(")")) return list;
    for (;;) {
        auto parameter = name();
        if (!parameter) return std::unexpected(std::move(parameter.error()));
        list.push_back(std::move(*parameter));
        if (eat(")")) return list;
        if (!eat(",")) return fail("expected ,");
    }
}

// Like params, starts after the `(` and allows no trailing comma: in `f(a,)` expr meets the `)`
// and fails.
Parsed<std::vector<ExprPtr>> Parser::arguments(int depth) {
    std::vector<ExprPtr> list;
    if (eat(")")) return list;
    for (;;) {
        auto argument = expr(depth + 1, 0);
        if (!argument) return std::unexpected(std::move(argument.error()));
        list.push_back(std::move(*argument));
        if (eat(")")) return list;
        if (!eat(",")) return fail("expected ,");
    }
}

Parsed<ExprPtr> Parser::arrow(int depth, std::vector<std::string> list, bool is_async) {
    ExprPtr body;
    if (eat("{")) {
        auto braced = block(depth + 1, true);
        if (!braced) return braced;
        body = std::move(*braced);
    } else {
        auto value = expr(depth + 1, 0);
        if (!value) return value;
        // `x => x + 1` gets a Return node as its whole body, with no Block around it. The value is
        // read at 0 and so takes all the operators that follow, which is why expr stops after an
        // arrow.
        body = make_node(Expr::Return{std::move(*value)});
    }
    return make_node(Expr::Function{std::move(list), std::move(body), is_async});
}

}  // namespace tavnor::js
