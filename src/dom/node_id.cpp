/*
 * Formats a handle's three fields in decimal; streaming builds that same string first, so each
 * print makes a temporary.
 */
#include "dom/node_id.h"

#include <ostream>

namespace tavnor::dom {

std::string to_string(const NodeId& id) {
    return "NodeId { document: " + std::to_string(id.document) +
           ", index: " + std::to_string(id.index) +
           ", generation: " + std::to_string(id.generation) + " }";
}

std::ostream& operator<<(std::ostream& out, const NodeId& id) {
    return out << to_string(id);
}

}  // namespace tavnor::dom
