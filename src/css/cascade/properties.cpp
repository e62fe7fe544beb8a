/*
 * Answers questions about properties from constant tables. initial_value() reads the entry
 * find_property() finds, and default_values() builds one shared map from the same entries, whereas
 * is_inherited() and physical_name() do not consult that table. Names are compared byte for byte,
 * so callers must pass them in the tables' lower case. The text handed out is static, except that
 * physical_name() returns its own argument when it has no mapping for it.
 */
#include "css/cascade/properties.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

namespace tavnor::css {

namespace {

// Sorted by name, so that lookups can search.
constexpr std::array<PropertyInfo, 32> properties{{
    {"background-color", "transparent", false},
    {"border-style", "none", false},
    {"border-width", "0", false},
    {"bottom", "auto", false},
    {"box-sizing", "content-box", false},
    {"color", "#000000", true},
    {"cursor", "auto", true},
    {"direction", "ltr", true},
    {"display", "inline", false},
    {"font-family", "sans-serif", true},
    {"font-size", "16px", true},
    {"font-style", "normal", true},
    {"font-weight", "normal", true},
    {"height", "auto", false},
    {"left", "auto", false},
    {"letter-spacing", "normal", true},
    {"line-height", "normal", true},
    {"list-style-type", "disc", true},
    {"margin", "0", false},
    {"opacity", "1", false},
    {"overflow", "visible", false},
    {"overflow-x", "visible", false},
    {"overflow-y", "visible", false},
    {"padding", "0", false},
    {"position", "static", false},
    {"right", "auto", false},
    {"text-align", "start", true},
    {"top", "auto", false},
    {"visibility", "visible", true},
    {"white-space", "normal", true},
    {"width", "auto", false},
    {"word-spacing", "normal", true},
}};

// Each name must be in the properties table, because default_values() dereferences what
// find_property() returns, and must appear once, because a PropertyMap needs unique names. The
// order here is free, as default_values() sorts the entries.
constexpr std::string_view default_names[] = {
    "display",    "position",     "color",        "background-color", "font-family",
    "font-size",  "font-weight",  "font-style",   "line-height",      "white-space",
    "visibility", "cursor",       "text-align",   "direction",        "opacity",
    "width",      "height",       "box-sizing",   "overflow",         "margin",
    "padding",    "border-width", "border-style",
};

// A physical name need not have an entry in the properties table: margin-inline-start maps to
// margin-left, for which find_property() returns null.
struct Mapping {
    std::string_view logical;
    std::string_view physical;
};

// Sorted by logical name.
constexpr std::array<Mapping, 18> logical_names{{
    {"block-size", "height"},
    {"inline-size", "width"},
    {"inset-block-end", "bottom"},
    {"inset-block-start", "top"},
    {"inset-inline-end", "right"},
    {"inset-inline-start", "left"},
    {"margin-block-end", "margin-bottom"},
    {"margin-block-start", "margin-top"},
    {"margin-inline-end", "margin-right"},
    {"margin-inline-start", "margin-left"},
    {"max-block-size", "max-height"},
    {"max-inline-size", "max-width"},
    {"min-block-size", "min-height"},
    {"min-inline-size", "min-width"},
    {"padding-block-end", "padding-bottom"},
    {"padding-block-start", "padding-top"},
    {"padding-inline-end", "padding-right"},
    {"padding-inline-start", "padding-left"},
}};

static_assert(std::is_sorted(properties.begin(), properties.end(),
                             [](const PropertyInfo& a, const PropertyInfo& b) {
                                 return a.name < b.name;
                             }));
// The binary search in physical_name() could miss names if this list were out of order.
static_assert(std::is_sorted(logical_names.begin(), logical_names.end(),
                             [](const Mapping& a, const Mapping& b) {
                                 return a.logical < b.logical;
                             }));

// A computed style starts from these by id (the cascade's base), so each needs one.
static_assert(std::all_of(properties.begin(), properties.end(),
                          [](const PropertyInfo& p) {
                              return property_id(p.name) != unknown_property;
                          }),
              "every property of the table needs an id in property_ids.h");

}  // namespace

// Called for every declared and inherited property of every element: comparing the
// length and the two end characters first leaves about one byte comparison.
const PropertyInfo* find_property(std::string_view name) {
    // front() and back() below are undefined on an empty view.
    if (name.empty()) return nullptr;
    for (const PropertyInfo& p : properties) {
        // No two table names share length, first and last character, so at most one full
        // comparison runs: font-size and direction are both nine long, but f and d tell them
        // apart.
        if (p.name.size() == name.size() && p.name.front() == name.front() &&
            p.name.back() == name.back() && p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// Having an id is not enough for a result: z-index is in property_ids.h but not in the table, so
// it gives nothing, while opacity gives 1.
std::optional<std::string_view> initial_value(std::string_view property) {
    const PropertyInfo* info = find_property(property);
    if (info == nullptr) return std::nullopt;
    return info->initial;
}

// The cases repeat the table's inherited flags by hand, so a change to a flag needs one here too,
// under the name's exact length: listed under another length, a name would never match.
bool is_inherited(std::string_view property) {
    // Asked for every property of every parent style, so it is a switch on the
    // length rather than a table search. Matches the table above.
    switch (property.size()) {
        case 5:
            return property == "color";
        case 6:
            return property == "cursor";
        case 9:
            return property == "direction" || property == "font-size";
        case 10:
            return property == "visibility" || property == "text-align" || property == "font-style";
        case 11:
            return property == "font-family" || property == "font-weight" ||
                   property == "line-height" || property == "white-space";
        case 12:
            return property == "word-spacing";
        case 14:
            return property == "letter-spacing";
        case 15:
            return property == "list-style-type";
        default:
            return false;
    }
}

// Built on the first call, once even if several threads make it together; copies of the map share
// its storage.
const PropertyMap& default_values() {
    // Entries point into the tables above, which live as long as the program.
    static const PropertyMap defaults = [] {
        std::vector<PropertyMap::Entry> entries;
        entries.reserve(std::size(default_names));
        for (std::string_view name : default_names) {
            entries.emplace_back(find_property(name)->name, find_property(name)->initial);
        }
        // PropertyMap searches in name_less order and does not sort what it is given.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return name_less(a.first, b.first); });
        return PropertyMap(std::move(entries), {});
    }();
    return defaults;
}

std::string_view physical_name(std::string_view property) {
    // lower_bound gives the first name not less than the argument, hence the equality test: color
    // lands on inline-size and comes back unchanged, while width runs past the end.
    auto it = std::lower_bound(logical_names.begin(), logical_names.end(), property,
                               [](const Mapping& m, std::string_view n) { return m.logical < n; });
    return it != logical_names.end() && it->logical == property ? it->physical : property;
}

}  // namespace tavnor::css
