// The HTML standard's named character references, for the tokenizer's reference
// decoding. The table itself is generated (tools/gen_named_references.py).
#pragma once

#include <array>
#include <string_view>

namespace tavnor::html {

struct NamedReference {
    std::string_view name;   // without the '&'; ends with ';' except for the legacy names
    std::string_view value;  // UTF-8 of the one or two code points it stands for
};

// Sorted by the bytes of the names.
extern const std::array<NamedReference, 2231> named_references;

// The entry named exactly `name`, or null. A hash lookup.
const NamedReference* find_named_reference(std::string_view name);

}  // namespace tavnor::html
