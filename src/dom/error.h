// The document tree's error values. Every failing Document operation returns one
// of these; the HTML parser wraps them as its Dom error.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace tavnor::dom {

enum class Error : std::uint8_t {
    InvalidId,          // a handle (or a parent link met on the way) is not valid here
    NodeLimit,          // no room for another live node or slot
    DepthLimit,         // some node would sit at max_depth or deeper
    InvalidParent,      // the parent cannot hold children, or a reference is not its child
    Cycle,              // the node would become its own ancestor
    RootMutation,       // the document node would be moved or removed
    InvalidKind,        // wrong node kind for the operation
    InvalidLimits,      // max_nodes or max_depth is 0
    IdentityExhausted,  // the process-wide identity counter ran out
    ByteLimit,          // the text byte budget would be exceeded (or a sum overflowed)
    AttributeLimit,     // an element would carry too many attributes
};

// The variant name, exactly as written above.
std::string_view to_string(Error error);
std::ostream& operator<<(std::ostream& out, Error error);

}  // namespace tavnor::dom
