/*
 * Maps an error's kind to fixed display text through one switch, which the stream operator reuses.
 */
#include "html/error.h"

#include <ostream>

namespace tavnor::html {

std::string to_string(const Error& error) {
    switch (error.kind()) {
        // Only this kind prints dom(); an Error built from another Kind just holds the default
        // InvalidId there.
        case Error::Kind::Dom:
            return "Dom(" + std::string(dom::to_string(error.dom())) + ")";
        case Error::Kind::InputLimit:
            return "InputLimit";
        case Error::Kind::TokenLimit:
            return "TokenLimit";
        case Error::Kind::InvalidUtf8:
            return "InvalidUtf8";
        case Error::Kind::IncompleteUtf8:
            return "IncompleteUtf8";
        case Error::Kind::Failed:
            return "Failed";
        case Error::Kind::InvalidContext:
            return "InvalidContext";
    }
    // Reached only by a value outside the enumerators; a new Kind without a case would print this.
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << to_string(error);
}

}  // namespace tavnor::html
