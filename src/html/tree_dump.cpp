/*
 * Turns a parsed document into text by walking its nodes depth first, in document order. An
 * explicit stack holds the nodes still to print, so deep nesting uses heap memory and not call
 * frames. The result dump puts the error list and the two flags after that tree text.
 */
#include "html/tree_dump.h"

#include <utility>
#include <vector>

namespace tavnor::html {
namespace {

void line(std::string& out, std::size_t depth) {
    // Depth 2 gives "| " and four more spaces.
    out += "| ";
    out.append(2 * depth, ' ');
}

}  // namespace

std::string dump_tree(const dom::Document& document) {
    std::string out;
    // (node, depth below the document node); children pushed in reverse.
    std::vector<std::pair<dom::NodeId, std::size_t>> stack;
    const dom::Node* root = document.find(document.root());
    // The document node gets no line of its own; its children start at depth 0.
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) {
        stack.emplace_back(*it, 0);
    }
    while (!stack.empty()) {
        // Copied, not bound by reference, because pop_back destroys the entry.
        auto [id, depth] = stack.back();
        stack.pop_back();
        const dom::Node* node = document.find(id);
        if (node == nullptr) continue;
        line(out, depth);
        const dom::NodeKind& kind = node->kind;
        if (const auto* element = kind.element()) {
            out += "<" + element->name + ">\n";
            for (const dom::Attribute& attribute : element->attributes) {
                line(out, depth + 1);
                out += attribute.name + "=\"" + attribute.value + "\"\n";
            }
        } else if (const auto* text = kind.text()) {
            // Text goes out unescaped, so a line break in it starts an output line without the "|
            // " prefix.
            out += "\"" + text->data + "\"\n";
        } else if (const auto* comment = kind.comment()) {
            out += "<!-- " + comment->data + " -->\n";
        } else if (const auto* doctype = kind.doctype()) {
            out += "<!DOCTYPE " + doctype->name + ">\n";
        }
        // With children a and b, b is pushed first, so a and its whole subtree are printed before
        // b.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            stack.emplace_back(*it, depth + 1);
        }
    }
    return out;
}

std::string dump_result(const ParseResult& result) {
    std::string out = dump_tree(result.document);
    // Written even when there are no errors, as "#errors 0".
    out += "#errors " + std::to_string(result.errors.size()) + "\n";
    for (const ParseError& error : result.errors) {
        out += std::to_string(error.offset) + " " + std::string(error.code) + "\n";
    }
    // The std::string makes + join text; two plain literals could not be added.
    out += std::string("#truncated ") + (result.truncated ? "true" : "false") + "\n";
    out += std::string("#quirks ") + (result.quirks ? "true" : "false") + "\n";
    return out;
}

}  // namespace tavnor::html
