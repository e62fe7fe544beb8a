// Walks a document's elements in order with the stack matcher holding each one and
// its open ancestors, as the cascade's walk does, for tests that ask the matcher
// about every element.
#pragma once

#include <vector>

#include "css/walk/stack_matcher.h"
#include "dom/document.h"

namespace tavnor::css::testing {

template <class Visit>
void for_each_open_element(const dom::Document& document, StackMatcher& stack, Visit&& visit) {
    std::vector<dom::NodeId> open;
    const auto order = document.preorder(document.root());
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const auto* element = node->kind.element();
        if (element == nullptr) continue;
        while (!open.empty() && open.back() != *node->parent) {
            open.pop_back();
            stack.pop();
        }
        stack.push(id, *element, true);
        open.push_back(id);
        visit(id, *element);
    }
}

}  // namespace tavnor::css::testing
