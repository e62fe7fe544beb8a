// Small integer ids for the properties the cascade's table knows and layout reads
// most, so that a computed style can answer for them without searching its entries
// by name. Any other name still works through the name search.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavnor::css {

using PropertyId = std::uint8_t;
inline constexpr PropertyId unknown_property = 0xFF;

// In byte order of the names; an id is a position in this list.
inline constexpr std::array<std::string_view, 56> known_property_names{
    "background",
    "background-color",
    "border",
    "border-color",
    "border-radius",
    "border-style",
    "border-width",
    "bottom",
    "box-sizing",
    "clip",
    "clip-path",
    "color",
    "cursor",
    "direction",
    "display",
    "flex-direction",
    "flex-wrap",
    "font",
    "font-family",
    "font-size",
    "font-style",
    "font-weight",
    "gap",
    "height",
    "left",
    "letter-spacing",
    "line-height",
    "list-style-type",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "max-height",
    "max-width",
    "min-height",
    "min-width",
    "opacity",
    "overflow",
    "overflow-x",
    "overflow-y",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "position",
    "right",
    "text-align",
    "text-decoration",
    "top",
    "visibility",
    "white-space",
    "width",
    "word-spacing",
    "z-index",
};
inline constexpr std::size_t known_property_count = known_property_names.size();
static_assert(
    [] {
        for (std::size_t i = 1; i < known_property_count; ++i) {
            if (!(known_property_names[i - 1] < known_property_names[i])) return false;
        }
        return !known_property_names[0].empty();
    }(),
    "known property names must be sorted, unique and present");

namespace detail {

constexpr std::uint32_t name_hash(std::string_view name) {
    std::uint32_t h = static_cast<std::uint32_t>(name.size());
    for (char c : name) h = h * 31 + static_cast<unsigned char>(c);
    return h;
}

inline constexpr std::size_t id_table_size = 256;  // a power of two, over four times the names

// Open addressing with linear probing, built at compile time.
inline constexpr std::array<PropertyId, id_table_size> id_table = [] {
    std::array<PropertyId, id_table_size> table{};
    for (PropertyId& slot : table) slot = unknown_property;
    for (std::size_t id = 0; id < known_property_count; ++id) {
        std::size_t at = name_hash(known_property_names[id]) & (id_table_size - 1);
        while (table[at] != unknown_property) at = (at + 1) & (id_table_size - 1);
        table[at] = static_cast<PropertyId>(id);
    }
    return table;
}();

}  // namespace detail

// The id of a known property name, else unknown_property. One hash and one name
// comparison for a known name: layout asks this for dozens of properties per node.
constexpr PropertyId property_id(std::string_view name) {
    std::size_t at = detail::name_hash(name) & (detail::id_table_size - 1);
    for (;;) {
        const PropertyId id = detail::id_table[at];
        if (id == unknown_property) return unknown_property;
        if (known_property_names[id] == name) return id;
        at = (at + 1) & (detail::id_table_size - 1);
    }
}

}  // namespace tavnor::css
