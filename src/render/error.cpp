/*
 * Turns errors into text for messages and streams, with the kind names coming from one switch that
 * the Error overload builds on.
 */
#include "render/error.h"

#include <ostream>

namespace tavnor::render {

std::string_view to_string(ErrorKind kind) {
    // There is no default label, so compilers that check enum switches can report a kind added
    // without a name.
    switch (kind) {
        case ErrorKind::Dimensions:
            return "Dimensions";
        case ErrorKind::Geometry:
            return "Geometry";
        case ErrorKind::ClipUnderflow:
            return "ClipUnderflow";
        case ErrorKind::ClipDepth:
            return "ClipDepth";
        case ErrorKind::CommandLimit:
            return "CommandLimit";
        case ErrorKind::Font:
            return "Font";
        case ErrorKind::TextLimit:
            return "TextLimit";
        case ErrorKind::Io:
            return "Io";
    }
    return "Unknown";  // unreachable for valid enum values
}

Error Error::io(std::string detail) {
    Error error(ErrorKind::Io);
    error.detail = std::move(detail);
    return error;
}

std::string to_string(const Error& error) {
    std::string text(to_string(error.kind));
    // An Io error with the detail "disk full" reads "Io(disk full)", and an empty detail leaves
    // "Io()"; other kinds ignore detail.
    if (error.kind == ErrorKind::Io) text += "(" + error.detail + ")";
    return text;
}

std::ostream& operator<<(std::ostream& out, const Error& error) {
    return out << to_string(error);
}
std::ostream& operator<<(std::ostream& out, ErrorKind kind) {
    return out << to_string(kind);
}

}  // namespace tavnor::render
