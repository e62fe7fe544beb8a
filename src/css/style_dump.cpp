#include "css/style_dump.h"

#include <unordered_map>
#include <vector>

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
    if (!order) return out;

    struct Open {
        dom::NodeId id;
        AncestorFilter with_self;
        ComputedStyle style;
    };
    // The open elements of the walk: a node's element ancestors, nearest last.
    std::vector<Open> open;
    for (dom::NodeId id : *order) {
        const dom::Node* node = document.find(id);
        const dom::NodeKind::Element* element = node ? node->kind.element() : nullptr;
        if (element == nullptr) continue;
        while (!open.empty() && (!node->parent || open.back().id != *node->parent)) open.pop_back();

        const ComputedStyle* parent = open.empty() ? nullptr : &open.back().style;
        AncestorFilter ancestors = open.empty() ? AncestorFilter{} : open.back().with_self;
        auto computed = prepared.compute(document, id, parent, interaction, ancestors);

        std::string indent(2 * open.size(), ' ');
        out += indent + "<" + element->name + ">\n";
        indent += "  ";
        if (computed) {
            append_entries(out, indent, computed->values);
            append_entries(out, indent, computed->custom);
        } else {
            out += indent + "#failed " + std::string(to_string(computed.error())) + "\n";
        }
        AncestorFilter with_self = ancestors;
        with_self.add_element(*element);
        open.push_back(Open{id, with_self, computed ? std::move(*computed) : ComputedStyle{}});
    }
    return out;
}

}  // namespace tavnor::css
