/*
 * Turns Error values into their names for printing; the stream operator delegates to to_string,
 * whose views refer to string literals and so never dangle.
 */
#include "css/error.h"

#include <ostream>

namespace tavnor::css {

std::string_view to_string(Error error) {
    switch (error) {
        case Error::InputLimit:
            return "InputLimit";
        case Error::NestingLimit:
            return "NestingLimit";
        case Error::RuleLimit:
            return "RuleLimit";
        case Error::Syntax:
            return "Syntax";
        case Error::MatchLimit:
            return "MatchLimit";
        case Error::ValueLimit:
            return "ValueLimit";
        case Error::InvalidNode:
            return "InvalidNode";
    }
    // Reached only by a value matching none of the cases, such as one cast from an integer.
    return "?";
}

std::ostream& operator<<(std::ostream& out, Error error) {
    return out << to_string(error);
}

}  // namespace tavnor::css
