#include "html/named_references.h"

#include <algorithm>

namespace tavnor::html {

const NamedReference* find_named_reference(std::string_view name) {
    if (name.empty() || static_cast<unsigned char>(name[0]) >= named_reference_ranges.size()) {
        return nullptr;
    }
    const NamedReferenceRange range = named_reference_ranges[static_cast<unsigned char>(name[0])];
    auto it = std::lower_bound(
        named_references.begin() + range.begin, named_references.begin() + range.end, name,
        [](const NamedReference& entry, std::string_view key) { return entry.name < key; });
    return it != named_references.begin() + range.end && it->name == name ? &*it : nullptr;
}

}  // namespace tavnor::html
