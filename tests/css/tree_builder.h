// Builds small documents for the style tests directly through the dom API.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "dom/document.h"

namespace tavnor::css::testing {

// Owns one document and grows it a node at a time. The element, text and comment calls each wrap
// their arguments in a node kind and hand it to a shared helper, which creates the node and
// appends it to the given parent. The returned id can serve as the parent of later calls, so a
// tree is built from the root downwards, siblings in call order.
class TreeBuilder {
  public:
    TreeBuilder() : document_(*dom::Document::make(dom::page_limits)) {}

    dom::Document& document() { return document_; }
    dom::NodeId root() const { return document_.root(); }

    dom::NodeId element(
        dom::NodeId parent, std::string name,
        std::initializer_list<std::pair<std::string, std::string>> attributes = {}) {
        dom::NodeKind::Element e{std::move(name), {}};
        for (const auto& [key, value] : attributes) e.attributes.set(key, value);
        return attach(parent, dom::NodeKind(std::move(e)));
    }
    // Adds a new node on each call, so two calls in a row leave two adjacent text nodes and not
    // one joined text.
    dom::NodeId text(dom::NodeId parent, std::string data) {
        return attach(parent, dom::NodeKind(dom::NodeKind::Text{std::move(data)}));
    }
    dom::NodeId comment(dom::NodeId parent, std::string data) {
        return attach(parent, dom::NodeKind(dom::NodeKind::Comment{std::move(data)}));
    }

  private:
    dom::NodeId attach(dom::NodeId parent, dom::NodeKind kind) {
        // A created node has no parent until the append below links it in.
        auto id = document_.create(std::move(kind));
        EXPECT_TRUE(id.has_value());
        auto appended = document_.append(parent, *id);
        EXPECT_TRUE(appended.has_value());
        return *id;
    }

    // Held by value, so references from document() last only as long as the builder.
    dom::Document document_;
};

}  // namespace tavnor::css::testing
