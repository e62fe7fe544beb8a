// The one error type of the render package: rasteriser and font failures by
// kind, plus the I/O failures of PNG output with the system's text.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavnor::render {

enum class ErrorKind : std::uint8_t {
    Dimensions,     // frame size out of range, or a frame or clip mask could not be allocated
    Geometry,       // a rectangle with a non-finite, huge or negative value
    ClipUnderflow,  // PopClip with only the base clip on the stack
    ClipDepth,      // too many clips pushed, or clips left on the stack at the end
    CommandLimit,   // more commands than one list may hold
    Font,           // font data that cannot be parsed
    TextLimit,      // a bad text size or length, or the frame's text budget exhausted
    Io,             // an operating-system or encoder failure while writing output
};

// The variant name, e.g. "Geometry".
std::string_view to_string(ErrorKind kind);

struct Error {
    ErrorKind kind;
    std::string detail;  // Io only: the operating system's or the encoder's message

    Error(ErrorKind k)
        : kind(k) {}  // NOLINT: implicit so `return std::unexpected(ErrorKind::X)` reads well
    static Error io(std::string detail);

    friend bool operator==(const Error& e, ErrorKind k) { return e.kind == k; }
};

std::ostream& operator<<(std::ostream& out, const Error& error);
std::ostream& operator<<(std::ostream& out, ErrorKind kind);

// What the user sees: the variant name, or "Io(<detail>)".
std::string to_string(const Error& error);

}  // namespace tavnor::render
