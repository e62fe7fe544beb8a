// JSON text (RFC 8259) into script values, for Response.json(): null becomes
// Undefined, numbers the nearest double, arrays Array and objects Object (the last
// of repeated keys counts). Values nest at most 32 levels below the top value.
#pragma once

#include <string_view>

#include "js/engine.h"

namespace tavnor::js {

inline constexpr std::size_t max_json_depth = 32;    // the top value is at depth 0
inline constexpr std::size_t json_value_bytes = 80;  // charged per value, plus string lengths

// The value of `text`, or "Invalid JSON response", "JSON depth limit" or "memory
// limit". Charges the engine's memory as it builds.
Outcome<Value> parse_json(Engine& engine, std::string_view text);

}  // namespace tavnor::js
