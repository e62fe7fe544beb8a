// Dumps of syntax trees and modules. The output is UTF-8 whatever the input held: bytes
// of a string literal that are not valid UTF-8 print as \xHH.
#include "js/syntax_dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tavnor::js {
namespace {

// Formats syntax trees and parsed modules as indented text, appending to one string that is passed
// down through the recursion. A node is written before its children: the kind and its details fill
// one line, then the children follow one depth further in. `node` and `children` call each other
// to walk the tree, and a literal's value goes through `dump_value`, which quotes strings and
// renders numbers. A module's imports and exports come first, then its body statements through the
// same walker.
void quote(std::string& out, std::string_view text) {
    out.push_back('"');
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        char buffer[8];
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", c);
            out += buffer;
            continue;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Copy a whole valid UTF-8 sequence; escape a byte that does not start one.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        // The lead byte must be C2 to F4 and the whole sequence must lie inside the text; this
        // bound is what lets the loop below read `text[i + k]`. A stray continuation byte has
        // length 0 and fails here.
        bool valid = length > 0 && c <= 0xF4 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            auto b = static_cast<unsigned char>(text[i + k]);
            valid = b >= 0x80 && b <= 0xBF;
            // The second byte has a narrower range after four lead bytes: E0 and F0 would
            // otherwise admit overlong forms, ED would admit surrogates, and F4 would admit code
            // points above U+10FFFF.
            if (k == 1 && c == 0xE0) valid = valid && b >= 0xA0;
            if (k == 1 && c == 0xED) valid = valid && b <= 0x9F;
            if (k == 1 && c == 0xF0) valid = valid && b >= 0x90;
            if (k == 1 && c == 0xF4) valid = valid && b <= 0x8F;
        }
        if (valid) {
            out.append(text.substr(i, length));
            // The loop's own increment steps over the last byte of the sequence.
            i += length - 1;
        } else {
            // Just this byte is consumed, so the bytes after it are examined afresh. E2 82
            // followed by `a` prints as `\xE2\x82a`: the sequence breaks at `a`, then 82 cannot
            // start one, then `a` is plain ASCII.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    out.push_back('"');
}

void number(std::string& out, double value) {
    // NaN and infinity are handled first so that their spelling is fixed here; in particular a
    // NaN's sign bit does not show.
    if (std::isnan(value)) {
        out += "NaN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-inf" : "inf";
    } else {
        char buffer[64];
        // Without a format or precision, `to_chars` gives the shortest text that reads back as the
        // same double, so 0.1 prints as `0.1`. That is far shorter than the buffer, so the error
        // code is not consulted.
        auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        out.append(buffer, end);
    }
}

// An empty list still prints ` ()`, so a function without parameters keeps its parentheses in the
// dump.
void names(std::string& out, const std::vector<std::string>& list) {
    out += " (";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        out += list[i];
    }
    out += ")";
}

void node(std::string& out, const Expr& expr, int depth);

// Adds no line for the list itself: the items sit directly at `depth`, and an empty list leaves no
// trace.
void children(std::string& out, const std::vector<ExprPtr>& list, int depth) {
    for (const ExprPtr& child : list) node(out, *child, depth);
}

// Leaves the line open, so the caller can add details and must write the newline itself or pass it
// in `text`.
void line(std::string& out, int depth, std::string_view text) {
    out.append(2 * static_cast<std::size_t>(depth), ' ');
    out += text;
}

// Each case ends the node's line before it descends, since a child starts by writing its own
// indentation. There is no default: a kind without a case would print its name and leave the line
// open, so the next node would run on from it.
void node(std::string& out, const Expr& expr, int depth) {
    line(out, depth, kind_name(expr.kind()));
    const int below = depth + 1;
    switch (expr.kind()) {
        case Expr::Kind::Literal:
            out += ' ';
            // Quoting turns line breaks inside a string into escapes, which keeps the literal on
            // one line.
            out += dump_value(expr.get_if<Expr::Literal>()->value);
            out += '\n';
            return;
        case Expr::Kind::Array:
            out += '\n';
            children(out, expr.get_if<Expr::Array>()->elements, below);
            return;
        case Expr::Kind::Import:
            out += '\n';
            node(out, *expr.get_if<Expr::Import>()->specifier, below);
            return;
        case Expr::Kind::Ident:
            out += ' ' + expr.get_if<Expr::Ident>()->name + '\n';
            return;
        case Expr::Kind::Member: {
            const auto& n = *expr.get_if<Expr::Member>();
            out += ' ' + n.name + '\n';
            node(out, *n.object, below);
            return;
        }
        case Expr::Kind::Index: {
            const auto& n = *expr.get_if<Expr::Index>();
            out += '\n';
            node(out, *n.object, below);
            node(out, *n.key, below);
            return;
        }
        case Expr::Kind::Call: {
            const auto& n = *expr.get_if<Expr::Call>();
            out += '\n';
            node(out, *n.callee, below);
            children(out, n.arguments, below);
            return;
        }
        case Expr::Kind::New: {
            const auto& n = *expr.get_if<Expr::New>();
            out += '\n';
            node(out, *n.constructor, below);
            children(out, n.arguments, below);
            return;
        }
        case Expr::Kind::Infix: {
            const auto& n = *expr.get_if<Expr::Infix>();
            out += ' ' + n.op + '\n';
            node(out, *n.left, below);
            node(out, *n.right, below);
            return;
        }
        case Expr::Kind::Unary: {
            const auto& n = *expr.get_if<Expr::Unary>();
            out += ' ' + n.op + '\n';
            node(out, *n.operand, below);
            return;
        }
        case Expr::Kind::Function: {
            const auto& n = *expr.get_if<Expr::Function>();
            if (n.is_async) out += " async";
            names(out, n.parameters);
            out += '\n';
            node(out, *n.body, below);
            return;
        }
        case Expr::Kind::Await:
            out += '\n';
            node(out, *expr.get_if<Expr::Await>()->operand, below);
            return;
        case Expr::Kind::Let: {
            const auto& n = *expr.get_if<Expr::Let>();
            out += ' ' + n.name + '\n';
            node(out, *n.initialiser, below);
            return;
        }
        case Expr::Kind::Return:
            out += '\n';
            node(out, *expr.get_if<Expr::Return>()->value, below);
            return;
        // All three parts are dereferenced, so `otherwise` must be set even when the source has no
        // else; the source printer treats an undefined literal there as a missing branch.
        case Expr::Kind::If: {
            const auto& n = *expr.get_if<Expr::If>();
            out += '\n';
            node(out, *n.condition, below);
            node(out, *n.then, below);
            node(out, *n.otherwise, below);
            return;
        }
        case Expr::Kind::While: {
            const auto& n = *expr.get_if<Expr::While>();
            out += '\n';
            node(out, *n.condition, below);
            node(out, *n.body, below);
            return;
        }
        case Expr::Kind::Block:
            out += '\n';
            children(out, expr.get_if<Expr::Block>()->statements, below);
            return;
    }
}

}  // namespace

// Quotes keep the string "true" distinct from the boolean `true`. Kinds outside the four handled
// here show as their kind name in angle brackets, without their contents.
std::string dump_value(const Value& value) {
    std::string out;
    switch (value.kind()) {
        case Value::Kind::Undefined:
            return "undefined";
        case Value::Kind::Bool:
            return value.get_if<Value::Bool>()->value ? "true" : "false";
        case Value::Kind::Number:
            number(out, value.get_if<Value::Number>()->value);
            return out;
        case Value::Kind::String:
            quote(out, *value.get_if<Value::String>()->text);
            return out;
        default:
            out = "<";
            out += kind_name(value.kind());
            out += '>';
            return out;
    }
}

std::string dump(const Expr& expr) {
    std::string out;
    node(out, expr, 0);
    return out;
}

// Both name pairs run from source to destination: an import binding prints the imported name and
// then the local one, an export prints the local name and then the exported one. The `Body` line
// appears even when there are no statements, and the statements start at depth 2 beneath it.
std::string dump(const Module& module) {
    std::string out = "Module\n";
    for (const Import& import : module.imports) {
        line(out, 1, "Import ");
        // The specifier is an arbitrary string, so it is quoted and escaped like a string literal.
        quote(out, import.specifier);
        out += '\n';
        for (const ImportedName& binding : import.bindings) {
            line(out, 2, binding.imported + " " + binding.local);
            out += '\n';
        }
    }
    for (const ExportedName& pair : module.exports) {
        line(out, 1, "Export " + pair.local + " " + pair.exported);
        out += '\n';
    }
    line(out, 1, "Body\n");
    for (const ExprPtr& statement : module.body) node(out, *statement, 2);
    return out;
}

}  // namespace tavnor::js
