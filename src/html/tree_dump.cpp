/*
 * Walks the document depth first with an explicit stack, so a deeply nested page does not use up
 * the call stack. Each node's lines are appended to one string, which goes to the stream and is
 * emptied whenever it reaches flush_size. The result form runs that walk first, then writes its
 * summary from a second string. The string-returning dumps run the same writers on an in-memory
 * stream, so both routes give the same text.
 */
#include "html/tree_dump.h"

#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

namespace tavnor::html {
namespace {

// Lines are gathered into blocks of about this size before they go to the stream.
constexpr std::size_t flush_size = 64 * 1024;

void line(std::string& out, std::size_t depth) {
    out += "| ";
    out.append(2 * depth, ' ');
}

void flush(std::ostream& stream, std::string& out) {
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
}

}  // namespace

void write_tree(std::ostream& stream, const dom::Document& document) {
    std::string out;
    // (node, depth below the document node); children pushed in reverse.
    std::vector<std::pair<dom::NodeId, std::size_t>> stack;
    const dom::Node* root = document.find(document.root());
    for (auto it = root->children.rbegin(); it != root->children.rend(); ++it) {
        stack.emplace_back(*it, 0);
    }
    while (!stack.empty()) {
        // Copied, not bound by reference: pop_back destroys the entry while id and depth are still
        // needed.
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
            // Data goes out unescaped, so a line feed in it starts a line without the "| " prefix.
            out += "\"" + text->data + "\"\n";
        } else if (const auto* comment = kind.comment()) {
            out += "<!-- " + comment->data + " -->\n";
        } else if (const auto* doctype = kind.doctype()) {
            out += "<!DOCTYPE " + doctype->name + ">\n";
        }
        // The last pushed is popped first, so pushing backwards visits children in document order.
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            stack.emplace_back(*it, depth + 1);
        }
        // Tested once per node, so a block can exceed flush_size by one node's lines.
        if (out.size() >= flush_size) flush(stream, out);
    }
    flush(stream, out);
}

void write_result(std::ostream& stream, const ParseResult& result) {
    write_tree(stream, result.document);
    std::string out = "#errors " + std::to_string(result.errors.size()) + "\n";
    for (const ParseError& error : result.errors) {
        out += std::to_string(error.offset) + " " + std::string(error.code) + "\n";
    }
    out += std::string("#truncated ") + (result.truncated ? "true" : "false") + "\n";
    out += std::string("#quirks ") + (result.quirks ? "true" : "false") + "\n";
    flush(stream, out);
}

std::string dump_tree(const dom::Document& document) {
    std::ostringstream out;
    write_tree(out, document);
    // str() on an rvalue stream moves the buffer out instead of copying it.
    return std::move(out).str();
}

std::string dump_result(const ParseResult& result) {
    std::ostringstream out;
    write_result(out, result);
    return std::move(out).str();
}

}  // namespace tavnor::html
