/*
 * Gives a layout error its display text, with the stream operator going through to_string so that
 * both forms match.
 */
#include "layout/error.h"

#include <ostream>

namespace tavnor::layout {

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Dom:
            return "Dom(" + std::string(dom::to_string(error.dom)) + ")";
        case ErrorKind::Render:
            return "Render(" + render::to_string(error.render) + ")";
        case ErrorKind::Limit:
            return "Limit";
        case ErrorKind::Viewport:
            return "Viewport";
    }
    // Reached only when kind holds a value outside the enumerators, as each case returns.
    return "?";
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << to_string(error);
}

}  // namespace tavnor::layout
