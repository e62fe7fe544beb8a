// element.classList: add, remove, toggle and contains over the class attribute's
// whitespace-separated tokens. Every change rewrites the attribute in normalised
// form (tokens joined by single spaces).
#include <algorithm>
#include <string>
#include <vector>

#include "js/convert.h"
#include "js/engine.h"

namespace tavnor::js {

namespace {

// Splits the class attribute into tokens, applies at most one change and writes the tokens back.
// The document's attribute is the only state: each call parses it again, and the parsed views
// point into a local copy that outlives them.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::vector<std::string_view> tokens(std::string_view list) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_space(list[i])) ++i;
        std::size_t end = i;
        while (end < list.size() && !is_space(list[end])) ++end;
        // Trailing whitespace leaves end == i; without the test it would add an empty token.
        if (end > i) out.push_back(list.substr(i, end - i));
        i = end;
    }
    return out;
}

}  // namespace

Outcome<Value> Engine::class_list(dom::Document& document, dom::NodeId node, std::string_view name,
                                  std::string_view token, std::span<const Value> arguments) {
    if (name != "add" && name != "remove" && name != "toggle" && name != "contains")
        return std::unexpected(Message("unknown method"));
    // A copy: the attribute is rewritten below.
    const std::string old(attr(document, node, "class").value_or(std::string_view{}));
    if (auto charged = allocate(old.size()); !charged)
        return std::unexpected(std::move(charged.error()));
    std::vector<std::string_view> list = tokens(old);
    const bool present = std::find(list.begin(), list.end(), token) != list.end();
    if (name == "contains") return Value::boolean(present);

    // add always wants the token and remove never does. toggle wants the opposite of what is
    // there, unless a second argument decides by its truth value: toggle("a", true) keeps an
    // existing "a".
    bool wanted = name == "add";
    if (name == "toggle") wanted = arguments.size() > 1 ? truth(arguments[1]) : !present;
    if (wanted && !present) list.push_back(token);
    // Erases every copy, so "a b a" without "a" becomes "b".
    if (!wanted) std::erase(list, token);

    std::string joined;
    for (std::string_view t : list) {
        if (!joined.empty()) joined += ' ';
        joined += t;
    }
    if (auto set = document.set_attribute(node, "class", std::move(joined)); !set)
        return std::unexpected(err(set.error()));
    // Tells whether the token was wanted, so add gives true and remove gives false even when
    // nothing changed.
    return Value::boolean(wanted);
}

}  // namespace tavnor::js
