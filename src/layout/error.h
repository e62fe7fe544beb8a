// The layout's one error type: a failed frame reports which limit or lower package
// stopped it. Display text is the variant name, with the wrapped document or
// renderer error in parentheses ("Dom(InvalidId)", "Render(TextLimit)").
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "dom/error.h"
#include "render/error.h"

namespace tavnor::layout {

enum class ErrorKind : std::uint8_t {
    Dom,       // a node handle that does not resolve in the document
    Render,    // text measurement failed
    Limit,     // too deep, or too many boxes
    Viewport,  // the viewport size is not usable
};

struct Error {
    ErrorKind kind;
    dom::Error dom = dom::Error::InvalidId;                // meaningful for Dom only
    render::Error render = render::ErrorKind::Dimensions;  // meaningful for Render only

    Error(ErrorKind k) : kind(k) {}  // NOLINT: implicit, for `std::unexpected(ErrorKind::Limit)`
    static Error from(dom::Error e) {
        Error error(ErrorKind::Dom);
        error.dom = e;
        return error;
    }
    static Error from(render::Error e) {
        Error error(ErrorKind::Render);
        error.render = std::move(e);
        return error;
    }

    friend bool operator==(const Error& e, ErrorKind k) { return e.kind == k; }
};

std::string to_string(const Error& error);
std::ostream& operator<<(std::ostream& out, const Error& error);

}  // namespace tavnor::layout
