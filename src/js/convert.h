// The conversions every operator and binding uses: truth for conditions, number for
// arithmetic and comparisons, string for concatenation and document writes, and
// equal for ==, ===, != and !== (which never convert between kinds).
#pragma once

#include <string>

#include "js/value.h"

namespace tavnor::js {

bool truth(const Value& value);
double number(const Value& value);
// "null" for undefined, "true"/"false", the shortest number text, the string
// itself, "[object Object]" for everything else.
std::string string(const Value& value);
bool equal(const Value& a, const Value& b);

}  // namespace tavnor::js
