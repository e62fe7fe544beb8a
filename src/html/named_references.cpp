#include "html/named_references.h"

#include <algorithm>

namespace tavnor::html {

const NamedReference* find_named_reference(std::string_view name) {
    auto it = std::lower_bound(
        named_references.begin(), named_references.end(), name,
        [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    return it != named_references.end() && it->name == name ? &*it : nullptr;
}

}  // namespace tavnor::html
