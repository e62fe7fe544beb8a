// The four limits a Document is created with. The HTML parser's options carry
// them (the page pipeline passes page_limits); the document enforces them.
#pragma once

#include <cstddef>

namespace tavnor::dom {

struct Limits {
    std::size_t max_nodes;       // most live nodes, and most slots ever allocated
    std::size_t max_depth;       // every node's depth (document node = 0) stays below this
    std::size_t max_bytes;       // most text bytes charged against the budget
    std::size_t max_attributes;  // most attributes on one element

    friend bool operator==(const Limits&, const Limits&) = default;
};

// What the page pipeline passes for every page.
inline constexpr Limits page_limits{
    .max_nodes = 30000,
    .max_depth = 120,
    .max_bytes = 64 * 1024 * 1024,
    .max_attributes = 1024,
};

}  // namespace tavnor::dom
