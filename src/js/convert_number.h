// Number <-> text for the script engine's conversions: the shortest decimal text
// that reads back to the same double, never in exponent form, and the decimal
// grammar that script text is read back with.
#pragma once

#include <string>
#include <string_view>

namespace tavnor::js {

// "0.30000000000000004", "1000000000000000000000" for 1e21, "-0", "NaN", "inf", "-inf".
std::string number_text(double value);

// The decimal floating-point reading of the whole text: optional sign, digits with
// an optional fraction and exponent, or inf / infinity / nan in any letter case.
// Anything else, the empty text and surrounding spaces included, gives NaN.
double parse_number(std::string_view text);

}  // namespace tavnor::js
