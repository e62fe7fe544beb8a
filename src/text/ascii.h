// ASCII case folding, as markup, style and script names need it: element, attribute and
// property names compare ignoring ASCII case, and nothing else is folded.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavnor::text {

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether `a` and `b` are equal once ASCII upper-case letters are folded.
constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

}  // namespace tavnor::text
