/*
 * Copies the text children's data into one string the caller owns, leaving the document unchanged.
 */
#include "dom/child_text.h"

namespace tavnor::dom {

std::string child_text(const Document& document, NodeId element) {
    std::string text;
    const Node* node = document.find(element);
    if (node == nullptr) return text;
    for (NodeId child : node->children) {
        const NodeKind* kind = document.kind(child);
        // Other kinds add nothing: text "a", an element, then text "c" give "ac".
        if (kind != nullptr && kind->text() != nullptr) text += kind->text()->data;
    }
    return text;
}

}  // namespace tavnor::dom
