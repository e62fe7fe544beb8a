// A small fixed document for the fuzzers to match and cascade against: nested
// elements with ids, classes, attributes, text and comments.
#pragma once

#include <string>

#include "dom/document.h"

namespace tavnor::css::fuzzing {

// Builds a fixed tree from the top down: add_element turns a name and attributes into an element,
// add creates it in the document and appends it, and the returned id serves as the parent for the
// next level. A parent must therefore be added before its children, and the order of calls fixes
// the order of siblings.
inline dom::NodeId add(dom::Document& document, dom::NodeId parent, dom::NodeKind kind) {
    dom::NodeId id = *document.create(std::move(kind));
    (void)document.append(parent, id);
    return id;
}

inline dom::NodeId add_element(dom::Document& document, dom::NodeId parent, std::string name,
                               std::string id, std::string classes) {
    dom::NodeKind::Element e{std::move(name), {}};
    // An empty id or class string leaves the attribute out altogether, so the tree has elements
    // both with and without it.
    if (!id.empty()) e.attributes.set("id", std::move(id));
    if (!classes.empty()) e.attributes.set("class", std::move(classes));
    e.attributes.set("lang", "en-GB");
    return add(document, parent, dom::NodeKind(std::move(e)));
}

// html > (head, body > (div#main.a > (p.b, p, ul > li×3 > a), section > div×6 > span))
inline dom::Document fuzz_document() {
    dom::Document document = *dom::Document::make(dom::page_limits);
    dom::NodeId html = add_element(document, document.root(), "html", "", "");
    add_element(document, html, "head", "", "");
    dom::NodeId body = add_element(document, html, "body", "b", "page");
    dom::NodeId main = add_element(document, body, "div", "main", "a b");
    add_element(document, main, "p", "", "b");
    dom::NodeId p = add_element(document, main, "p", "", "");
    add(document, p, dom::NodeKind(dom::NodeKind::Text{"text"}));
    add(document, p, dom::NodeKind(dom::NodeKind::Comment{"c"}));
    dom::NodeId ul = add_element(document, main, "ul", "", "list");
    for (int i = 0; i < 3; ++i) {
        dom::NodeId li = add_element(document, ul, "li", "", i == 1 ? "odd" : "");
        add_element(document, li, "a", "", "");
    }
    dom::NodeId at = add_element(document, body, "section", "", "");
    // Each div becomes the parent of the next, so the six nest inside one another and the span
    // ends as the last node in preorder, eight levels below body.
    for (int i = 0; i < 6; ++i) at = add_element(document, at, "div", "", "d");
    add_element(document, at, "span", "", "");
    return document;
}

}  // namespace tavnor::css::fuzzing
