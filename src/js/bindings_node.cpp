// Nodes seen from scripts: attribute reads, subtree text, text replacement, the
// node methods and element search. Every property is read from the document when
// asked for; nothing about a node is kept on the script side.
#include <memory>

#include "js/convert.h"
#include "js/engine.h"
#include "text/ascii.h"

namespace tavnor::js {

namespace {

// Answers script requests on nodes by turning them into document calls. attr() is the base of the
// attribute reads, find() serves selector and id lookups, and node_method() sends each method name
// to one of these or to an edit of the document. Walks are charged by the document's node count
// before they start, and text read out of the document by its size before it is copied. Errors of
// the document become messages through err().
Value text_value(std::string text) {
    return Value::string(std::move(text));
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Compares whole tokens: in "btn btn-big" both names are found, but "big" is not. An empty token
// never matches, since empty stretches are skipped.
bool has_token(std::string_view list, std::string_view token) {
    std::size_t i = 0;
    while (i < list.size()) {
        while (i < list.size() && is_space(list[i])) ++i;
        std::size_t end = i;
        while (end < list.size() && !is_space(list[end])) ++end;
        if (end > i && list.substr(i, end - i) == token) return true;
        i = end;
    }
    return false;
}

}  // namespace

// One nullopt covers an unknown node, a node that is not an element and an absent attribute; a
// present but empty attribute gives an empty view. The view points into the document's own
// attribute, so copy it before anything may change that attribute, as class_list() and click() do.
std::optional<std::string_view> Engine::attr(const dom::Document& document, dom::NodeId node,
                                             std::string_view name) {
    const dom::NodeKind* kind = document.kind(node);
    if (kind == nullptr || kind->element() == nullptr) return std::nullopt;
    const std::string* value = kind->element()->attributes.find(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(*value);
}

Message Engine::err(dom::Error error) {
    return Message(dom::to_string(error));
}

// Absent and empty attributes read alike here, as an empty string; getAttribute in node_method()
// keeps them apart.
Outcome<Value> Engine::attribute_value(const dom::Document& document, dom::NodeId node,
                                       std::string_view name) {
    const std::string_view value = attr(document, node, name).value_or(std::string_view{});
    if (auto charged = allocate(value.size()); !charged)
        return std::unexpected(std::move(charged.error()));
    return text_value(std::string(value));
}

Outcome<Value> Engine::subtree_text(dom::Document& document, dom::NodeId node) {
    // An upper bound: a subtree cannot hold more nodes than its document, and this count is known
    // without a walk.
    if (auto charged = charge(document.count()); !charged)
        return std::unexpected(std::move(charged.error()));
    auto nodes = document.preorder(node);
    if (!nodes) return std::unexpected(err(nodes.error()));
    std::string text;
    for (dom::NodeId id : *nodes) {
        const dom::NodeKind* kind = document.kind(id);
        if (kind == nullptr) return std::unexpected(err(dom::Error::InvalidId));
        if (const dom::NodeKind::Text* piece = kind->text()) {
            const std::string_view data = piece->data.view();
            // Charged piece by piece, so a large subtree stops at the limit and not after its
            // whole text has been built.
            if (auto charged = allocate(data.size()); !charged)
                return std::unexpected(std::move(charged.error()));
            text += data;
        }
    }
    return text_value(std::move(text));
}

Outcome<void> Engine::replace_text(dom::Document& document, dom::NodeId node, std::string text) {
    const dom::NodeKind* kind = document.kind(node);
    if (kind == nullptr) return std::unexpected(err(dom::Error::InvalidId));
    // A text node takes the new text itself. Any other node loses its children and gets one new
    // text node, even when the text is empty.
    if (kind->text() != nullptr) {
        if (auto set = document.set_text(node, std::move(text)); !set)
            return std::unexpected(err(set.error()));
        return {};
    }
    if (auto charged = charge(document.count()); !charged) return charged;
    // A copy: removing the children changes the list.
    const dom::NodeList& list = document.find(node)->children;
    std::vector<dom::NodeId> children(list.begin(), list.end());
    for (dom::NodeId child : children) {
        if (auto removed = document.remove_subtree(child); !removed)
            return std::unexpected(err(removed.error()));
    }
    auto created = document.create(dom::NodeKind::Text{std::move(text)});
    if (!created) return std::unexpected(err(created.error()));
    if (auto appended = document.append(node, *created); !appended)
        return std::unexpected(err(appended.error()));
    return {};
}

Outcome<Value> Engine::find(dom::Document& document, dom::NodeId root, std::string_view selector) {
    if (auto charged = charge(document.count()); !charged)
        return std::unexpected(std::move(charged.error()));
    auto nodes = document.preorder(root);
    if (!nodes) return std::unexpected(err(nodes.error()));
    // The first character picks the kind of selector and the rest is taken whole, so ".a.b" looks
    // for a single class called "a.b". An empty selector has no front() to read; the '\0' sends it
    // to the comparison with element names.
    const char first = selector.empty() ? '\0' : selector.front();
    const std::string_view rest = selector.empty() ? selector : selector.substr(1);
    // Starts at 1 because preorder puts the root first, and the search covers only what lies below
    // it. The first match in document order wins.
    for (std::size_t i = 1; i < nodes->size(); ++i) {
        const dom::NodeId id = (*nodes)[i];
        const dom::NodeKind* kind = document.kind(id);
        const dom::NodeKind::Element* element = kind ? kind->element() : nullptr;
        if (element == nullptr) continue;
        bool match = false;
        if (first == '.') {
            const std::string* classes = element->attributes.find("class");
            match = classes != nullptr && has_token(*classes, rest);
        } else if (first == '#') {
            const std::string* id_value = element->attributes.find("id");
            match = id_value != nullptr && *id_value == rest;
        } else {
            // Element names are compared without regard to ASCII case, classes and ids exactly:
            // "DIV" finds a div, but "#Main" does not find the id "main".
            match = text::equals_ignoring_ascii_case(element->name, selector);
        }
        if (match) return Value::NodeRef{id};
    }
    // Finding nothing is not an error; the script gets a default Value.
    return Value{};
}

// Relies on method() having refused an empty argument list: `text` is the string form of
// arguments[0], which is read here without a size check. A second argument is checked where it is
// needed.
Outcome<Value> Engine::node_method(dom::Document& document, dom::NodeId node, std::string_view name,
                                   std::string_view text, std::span<const Value> arguments,
                                   std::size_t depth) {
    auto failed = [](dom::Error error) -> Outcome<Value> { return std::unexpected(err(error)); };
    if (name == "append" || name == "appendChild") {
        dom::NodeId child;
        if (const Value::NodeRef* ref = arguments[0].get_if<Value::NodeRef>()) {
            child = ref->node;
        } else {
            // Anything that is not a node is appended as text, so append("hi") makes a new text
            // node and returns it.
            auto created = document.create(dom::NodeKind::Text{std::string(text)});
            if (!created) return failed(created.error());
            child = *created;
        }
        if (auto appended = document.append(node, child); !appended)
            return failed(appended.error());
        return Value::NodeRef{child};
    }
    // Presence counts, not content: an attribute holding an empty string is still there.
    if (name == "hasAttribute") return Value::boolean(attr(document, node, text).has_value());
    if (name == "getAttribute") {
        auto value = attr(document, node, text);
        if (!value) return Value{};
        if (auto charged = allocate(value->size()); !charged)
            return std::unexpected(std::move(charged.error()));
        return text_value(std::string(*value));
    }
    if (name == "setAttribute") {
        if (arguments.size() < 2) return fail("attribute");
        std::string value = string(arguments[1]);
        if (auto charged = allocate(value.size()); !charged)
            return std::unexpected(std::move(charged.error()));
        if (auto set = document.set_attribute(node, std::string(text), std::move(value)); !set)
            return failed(set.error());
        return Value{};
    }
    if (name == "removeAttribute") {
        if (auto removed = document.remove_attribute(node, text); !removed)
            return failed(removed.error());
        return Value{};
    }
    if (name == "querySelector") return find(document, node, text);
    if (name == "getElementById") {
        // Uses the '#' branch of find(). As that takes the rest of the selector whole, an id with
        // dots or spaces needs no escaping. Only nodes below this one are searched.
        std::string selector(1, '#');
        selector.append(text);
        return find(document, node, selector);
    }
    if (name == "createElement") {
        // Only makes the node; it gets its place in the tree through a separate append, just as
        // replace_text() does with its text node.
        auto created = document.create(dom::NodeKind::Element{std::string(text), {}});
        if (!created) return failed(created.error());
        return Value::NodeRef{*created};
    }
    if (name == "createTextNode") {
        auto created = document.create(dom::NodeKind::Text{std::string(text)});
        if (!created) return failed(created.error());
        return Value::NodeRef{*created};
    }
    if (name == "addEventListener") return add_listener(document, node, text, arguments, depth);
    return fail("unknown method");
}

}  // namespace tavnor::js
