#include "html/named_references.h"

#include <algorithm>

namespace tavnor::html {
namespace {

// Whether `entry` sorts before `key` in byte order. Names are a few bytes long and
// share their first byte within a range: a plain loop beats a library memcmp call
// for each step of the bisection.
bool name_before(std::string_view entry, std::string_view key) {
    const std::size_t common = std::min(entry.size(), key.size());
    for (std::size_t i = 1; i < common; ++i) {
        if (entry[i] != key[i]) {
            return static_cast<unsigned char>(entry[i]) < static_cast<unsigned char>(key[i]);
        }
    }
    return entry.size() < key.size();
}

}  // namespace

const NamedReference* find_named_reference(std::string_view name) {
    if (name.empty() || static_cast<unsigned char>(name[0]) >= named_reference_ranges.size()) {
        return nullptr;
    }
    const NamedReferenceRange range = named_reference_ranges[static_cast<unsigned char>(name[0])];
    const auto end = named_references.begin() + range.end;
    auto it = std::lower_bound(named_references.begin() + range.begin, end, name,
                               [](const NamedReference& entry, std::string_view key) {
                                   return name_before(entry.name, key);
                               });
    return it != end && it->name == name ? &*it : nullptr;
}

}  // namespace tavnor::html
