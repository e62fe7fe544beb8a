// The script parser: recursive-descent statements over the lexer's tokens with a
// precedence-climbing expression parser, building the shared syntax tree of ast.h.
// `parse` is what the evaluator runs for a classic script; the module parser drives the
// same Parser through its primitives and rules.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/ast.h"
#include "js/lexer.h"

namespace tavnor::js {

struct Import;  // module_syntax.h

// Statements deeper than this fail with "nesting limit", expressions with "expression limit".
inline constexpr int nesting_limit = 32;
// One operator loop fails with "chain limit" on its 32nd postfix or infix application.
inline constexpr int chain_limit = 32;
// Array literals hold at most this many elements ("array limit").
inline constexpr std::size_t array_limit = 256;

template <class T>
using Parsed = std::expected<T, std::string>;

// The whole classic script as a Block, or the first error's message.
Parsed<ExprPtr> parse(std::string_view source);

class Parser {
  public:
    explicit Parser(Tokens tokens) : tokens_(std::move(tokens)) {}

    // Primitives.
    bool at_end() const { return cursor_ >= tokens_.size(); }
    // The current token, or the empty text at the end of input.
    std::string_view peek(std::size_t ahead = 0) const;
    // Advances past the current token when it equals `text`; at the end only "" matches.
    bool eat(std::string_view text);
    // Like eat, failing with "expected " + text.
    Parsed<void> need(std::string_view text);
    // The current token, advancing; "unexpected end" at the end of input.
    Parsed<std::string> take();
    // The current token as a name: "identifier" unless it begins with an identifier-start
    // character; "unexpected end" at the end of input.
    Parsed<std::string> name();

    // Grammar rules.
    Parsed<ExprPtr> block(int depth, bool braced);
    Parsed<ExprPtr> stmt(int depth);
    Parsed<ExprPtr> expr(int depth, int min_precedence);
    Parsed<std::vector<std::string>> params();
    Parsed<std::vector<ExprPtr>> arguments(int depth);
    Parsed<ExprPtr> arrow(int depth, std::vector<std::string> params, bool is_async);

    // Module rules (module_syntax.cpp): the quoted specifier after `from` or `import`; one
    // static import after the `import` keyword; a braced name list after its `{`, as pairs
    // (name, second name or the same name again).
    Parsed<std::string> module_path();
    Parsed<Import> import();
    Parsed<std::vector<std::pair<std::string, std::string>>> aliases();

    std::size_t cursor() const { return cursor_; }

  private:
    Parsed<ExprPtr> operand(int depth, bool& is_arrow);
    Parsed<ExprPtr> function_rest(int depth, bool is_async);
    Parsed<ExprPtr> array_literal(int depth);
    Parsed<ExprPtr> for_loop(int depth);
    bool at_function_declaration() const;

    Tokens tokens_;
    std::size_t cursor_ = 0;
};

}  // namespace tavnor::js
