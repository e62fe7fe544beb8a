// element.style.name = value: the style attribute rewritten with one declaration
// replaced. The value must stay inside its own declaration: text that could end it
// and start others ("red; x: y", an open comment, string or block, an escape) is
// not written at all, as a style sheet drops a declaration it cannot parse.
#include <string>

#include "js/engine.h"
#include "text/ascii.h"

namespace tavnor::js {

namespace {

std::string_view trim_ascii(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// backgroundColor -> background-color.
std::string dashed(std::string_view camel) {
    std::string name;
    name.reserve(camel.size() + 4);
    for (char c : camel) {
        if (c >= 'A' && c <= 'Z') {
            name += '-';
            name += static_cast<char>(c - 'A' + 'a');
        } else {
            name += c;
        }
    }
    return name;
}

}  // namespace

// Whether `value` reads, in CSS syntax (CSS Syntax Level 3, tokenization), as part
// of one declaration only: no ';' or braces outside strings, strings closed on
// their own line, no comment delimiters and no backslash escapes.
bool stays_in_declaration(std::string_view value) {
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\') return false;
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else if (c == '\n' || c == '\r' || c == '\f')
                return false;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == ';' || c == '{' || c == '}')
            return false;
        else if ((c == '/' || c == '*') && i + 1 < value.size() &&
                 value[i + 1] == (c == '/' ? '*' : '/'))
            return false;
    }
    return quote == 0;
}

Outcome<void> Engine::rewrite_style(dom::Document& document, dom::NodeId node,
                                    std::string_view camel, std::string_view value) {
    const std::string name = dashed(camel);
    const std::string_view old = attr(document, node, "style").value_or(std::string_view{});
    if (auto charged = allocate(old.size()); !charged) return charged;
    if (!stays_in_declaration(value)) return {};

    std::string result;
    result.reserve(old.size() + name.size() + value.size() + 2);
    std::size_t begin = 0;
    while (begin <= old.size()) {
        std::size_t end = old.find(';', begin);
        if (end == std::string_view::npos) end = old.size();
        const std::string_view piece = old.substr(begin, end - begin);
        const std::size_t colon = piece.find(':');
        if (colon != std::string_view::npos &&
            !text::equals_ignoring_ascii_case(trim_ascii(piece.substr(0, colon)), name)) {
            result += piece;
            result += ';';
        }
        begin = end + 1;
    }
    result += name;
    result += ':';
    result += value;
    result += ';';
    if (auto set = document.set_attribute(node, "style", std::move(result)); !set)
        return std::unexpected(err(set.error()));
    return {};
}

}  // namespace tavnor::js
