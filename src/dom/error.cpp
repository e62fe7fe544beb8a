/*
 * Maps each error value to its enumerator's name; streaming goes through the same mapping, so both
 * forms agree.
 */
#include "dom/error.h"

#include <ostream>

namespace tavnor::dom {

// The views point at string literals, so they stay valid for the whole program.
std::string_view to_string(Error error) {
    switch (error) {
        case Error::InvalidId:
            return "InvalidId";
        case Error::NodeLimit:
            return "NodeLimit";
        case Error::DepthLimit:
            return "DepthLimit";
        case Error::InvalidParent:
            return "InvalidParent";
        case Error::Cycle:
            return "Cycle";
        case Error::RootMutation:
            return "RootMutation";
        case Error::InvalidKind:
            return "InvalidKind";
        case Error::InvalidLimits:
            return "InvalidLimits";
        case Error::IdentityExhausted:
            return "IdentityExhausted";
        case Error::ByteLimit:
            return "ByteLimit";
        case Error::AttributeLimit:
            return "AttributeLimit";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without a default
    // label, compilers can warn about a missing case.
    return "?";
}

std::ostream& operator<<(std::ostream& out, Error error) {
    return out << to_string(error);
}

}  // namespace tavnor::dom
