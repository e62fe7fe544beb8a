// The fixed element sets of tree construction (formatting, void, block, special,
// scope boundaries, table structure, raw text), as bit flags looked up by name.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavnor::html {

enum ElementFlag : std::uint16_t {
    kFormatting = 1 << 0,
    kVoid = 1 << 1,
    kBlock = 1 << 2,  // a start tag closes an open p
    kSpecial = 1 << 3,
    kImpliedEnd = 1 << 4,
    kScopeBoundary = 1 << 5,
    kTableIsh = 1 << 6,  // turns foster parenting on
    kFosterTarget = 1 << 7,
    kRawText = 1 << 8,           // content read as raw text, references not decoded
    kEscapableRawText = 1 << 9,  // content read as raw text with references decoded
    kHeading = 1 << 10,
    kTable = 1 << 11,    // exactly "table"
    kCell = 1 << 12,     // td, th
    kSection = 1 << 13,  // tbody, thead, tfoot
};

// The flags of the element named `name` (0 for names in no set).
std::uint16_t element_flags(std::string_view name);

inline bool has(std::string_view name, std::uint16_t flag) {
    return (element_flags(name) & flag) != 0;
}

}  // namespace tavnor::html
