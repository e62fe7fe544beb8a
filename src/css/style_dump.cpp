/*
 * Prints the computed style of a document's elements as indented text. The walk goes in preorder
 * and keeps a stack of the open elements with their styles, so each element is computed from its
 * parent's finished style and indented by the stack's depth. A failed computation prints one line
 * and the walk goes on.
 */
#include "css/style_dump.h"

#include <unordered_map>
#include <vector>

#include "css/cascader.h"

namespace tavnor::css {

namespace {

void append_escaped(std::string& out, std::string_view value) {
    for (char c : value) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
}

void append_entries(std::string& out, const std::string& indent, const PropertyMap& map) {
    for (const auto& [name, value] : map) {
        out += indent;
        out += name;
        out += ": ";
        append_escaped(out, value);
        out += '\n';
    }
}

}  // namespace

std::string dump_styles(const Prepared& prepared, const dom::Document& document,
                        const Interaction& interaction) {
    std::string out;
    auto order = document.preorder(document.root());
    // A failed preorder gives the empty string, the same as a document without elements.
    if (!order) return out;

    struct Open {
        dom::NodeId id;
        ComputedStyle style;
    };
    // The open elements of the walk: a node's element ancestors, nearest last.
    std::vector<Open> open;
    Cascader cascader(prepared, document, interaction);
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const dom::NodeKind::Element* element = node ? node->kind.element() : nullptr;
        if (element == nullptr) continue;
        while (!open.empty() && (!node->parent || open.back().id != *node->parent)) open.pop_back();

        // After the pops the last open element is this node's parent. The pointer leads into
        // `open`, so nothing may be pushed until compute has returned.
        const ComputedStyle* parent = open.empty() ? nullptr : &open.back().style;
        auto computed = cascader.compute(id, parent);

        std::string indent(2 * open.size(), ' ');
        out += indent + "<" + element->name + ">\n";
        indent += "  ";
        if (computed) {
            append_entries(out, indent, computed->values);
            append_entries(out, indent, computed->custom);
        } else {
            out += indent + "#failed " + std::string(to_string(computed.error())) + "\n";
        }
        // Failed elements are pushed too, so that their children keep the right depth. The push
        // comes last because it moves the values just printed.
        open.push_back(Open{id, computed ? std::move(*computed) : ComputedStyle{}});
    }
    return out;
}

}  // namespace tavnor::css
