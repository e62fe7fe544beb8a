// A one-line shape of a parsed document for table-driven tree tests:
// html(head,body(p[class=x]("text"),<!--c-->)), doctypes as !name.
#pragma once

#include <string>

#include "dom/document.h"

namespace tavnor::html::testing {

// Renders a document subtree as one compact string by recursion: each node writes its own name or
// data, then its children, joined by commas. The overload taking an id does the work, and the
// other starts it at the root. An id that finds no node yields "?" instead of failing, so a broken
// link shows up in the compared text.
inline std::string shape(const dom::Document& doc, dom::NodeId id) {
    const dom::Node* node = doc.find(id);
    if (node == nullptr) return "?";
    std::string out;
    if (const auto* element = node->kind.element()) {
        out = element->name;
        if (!element->attributes.empty()) {
            out += "[";
            bool first = true;
            for (const dom::Attribute& a : element->attributes) {
                // Attributes keep their stored order and values go in unescaped, giving img[src=a]
                // or html[a=1,c=3].
                if (!first) out += ",";
                first = false;
                out += a.name + "=" + a.value;
            }
            out += "]";
        }
    } else if (const auto* text = node->kind.text()) {
        out = "\"" + text->data + "\"";
    } else if (const auto* comment = node->kind.comment()) {
        out = "<!--" + comment->data + "-->";
    } else if (const auto* doctype = node->kind.doctype()) {
        out = "!" + doctype->name;
    }
    if (!node->children.empty()) {
        std::string inner;
        for (dom::NodeId child : node->children) {
            if (!inner.empty()) inner += ",";
            inner += shape(doc, child);
        }
        // The document node has no name to wrap, so its children stand bare, as in
        // !html,html(head,body). A node without children gets no parentheses.
        out += node->kind.is_document() ? inner : "(" + inner + ")";
    }
    return out;
}

// The shape of the whole document (its children, comma-separated).
inline std::string shape(const dom::Document& doc) {
    return shape(doc, doc.root());
}

}  // namespace tavnor::html::testing
