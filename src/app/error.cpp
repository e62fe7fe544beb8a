/*
 * Builds error values through three named constructors and renders them for output. The kind that
 * a constructor stores decides the form debug() gives: messages and system texts pass through
 * quoted(), a variant name stays bare. quoted() keeps no state and works byte by byte.
 */
#include "app/error.h"

#include <cstdio>

namespace tavnor::app {

Error Error::message(std::string text) {
    return Error(Kind::Message, std::move(text));
}

Error Error::variant(std::string_view name) {
    return Error(Kind::Variant, std::string(name));
}

// Only the number and the message are kept, not the category, so comparing two errors does not see
// it.
Error Error::os(std::error_code code) {
    return Error(Kind::Os, code.message(), code.value());
}

std::string Error::debug() const {
    switch (kind_) {
        case Kind::Message:
            return quoted(text_);
        case Kind::Variant:
            return text_;
        case Kind::Os:
            return "Os { code: " + std::to_string(code_) + ", message: " + quoted(text_) + " }";
    }
    return text_;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace tavnor::app
