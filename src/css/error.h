// The style package's one error enumeration: sheet syntax, selector parsing and
// matching, and the cascade all report these. Display text is the variant name.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace tavnor::css {

enum class Error : std::uint8_t {
    InputLimit,    // a text is longer than its limit
    NestingLimit,  // brackets, blocks, selector arguments or var() nested too deeply
    RuleLimit,     // too many rules in a sheet, or declarations in one block
    Syntax,        // malformed text; a sheet with one is rejected whole
    MatchLimit,    // a selector match ran out of its step budget
    ValueLimit,    // a value grew past its size limit during var() substitution
    InvalidNode,   // the cascade was handed something that is not a live element
};

// The variant name, exactly as written above.
std::string_view to_string(Error error);
std::ostream& operator<<(std::ostream& out, Error error);

}  // namespace tavnor::css
