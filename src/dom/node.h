// Node and NodeKind: what one arena slot of a Document holds. Read by every package
// that walks the tree (selectors, cascade, layout, resource discovery, scripts).
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "dom/attributes.h"
#include "dom/node_id.h"
#include "dom/node_list.h"
#include "dom/text_data.h"

namespace tavnor::dom {

// The five kinds of node; the variant's index follows this order.
struct NodeKind {
    struct Document {
        friend bool operator==(const Document&, const Document&) = default;
    };
    struct Element {
        std::string name;  // ASCII lower case when it comes from the HTML parser
        Attributes attributes;
        friend bool operator==(const Element&, const Element&) = default;
    };
    struct Text {
        TextData data;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Comment {
        std::string data;
        friend bool operator==(const Comment&, const Comment&) = default;
    };
    struct Doctype {
        std::string name;  // only the doctype's name is kept
        friend bool operator==(const Doctype&, const Doctype&) = default;
    };

    using Value = std::variant<Document, Element, Text, Comment, Doctype>;
    Value value;

    NodeKind() = default;
    template <typename Alternative>
    requires std::is_constructible_v<Value, Alternative&&> NodeKind(Alternative&& alternative)
        : value(std::forward<Alternative>(alternative)) {}

    bool is_document() const { return std::holds_alternative<Document>(value); }
    // The payload, or null when the node is of another kind.
    const Element* element() const { return std::get_if<Element>(&value); }
    Element* element() { return std::get_if<Element>(&value); }
    const Text* text() const { return std::get_if<Text>(&value); }
    const Comment* comment() const { return std::get_if<Comment>(&value); }
    const Doctype* doctype() const { return std::get_if<Doctype>(&value); }

    // An element named exactly `name`.
    bool is_element(std::string_view name) const {
        const Element* e = element();
        return e != nullptr && e->name == name;
    }
    // Only the document node and elements may have children.
    bool can_have_children() const { return is_document() || element() != nullptr; }

    friend bool operator==(const NodeKind&, const NodeKind&) = default;
};

struct Node {
    std::optional<NodeId> parent;  // absent for the document node and detached nodes
    NodeList children;             // document order
    NodeKind kind;
};

}  // namespace tavnor::dom
