// The property tables of the cascade: initial values, which properties inherit,
// the defaults every computed style starts from, and logical-to-physical names.
#pragma once

#include <optional>
#include <string_view>

#include "css/cascade/property_ids.h"
#include "css/cascade/property_map.h"

namespace tavnor::css {

// One of the 32 properties with an initial value.
struct PropertyInfo {
    std::string_view name;
    std::string_view initial;
    bool inherited;
};

// The property's entry, or null for every other property.
const PropertyInfo* find_property(std::string_view property);

// The initial value of one of the 32 properties that have one, else nothing.
std::optional<std::string_view> initial_value(std::string_view property);

// Whether the property inherits (custom properties are handled separately).
bool is_inherited(std::string_view property);

// The 23 properties every computed style starts with, at their initial values.
const PropertyMap& default_values();

// The physical name a logical property is stored under (horizontal, left to right);
// every other name unchanged.
std::string_view physical_name(std::string_view property);

}  // namespace tavnor::css
