// Which children an element lays out, and where each goes: the normal flow or the
// list of absolutely and fixed positioned children placed after the content.
#include "base/compiler.h"
#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

std::expected<void, Error> Engine::choose_children(const dom::Node& node, Display display,
                                                   Children& chosen) {
    chosen.flow.clear();
    chosen.positioned.clear();
    const dom::NodeKind::Element* element = node.kind.element();
    // OPTIMIZATION: names compared as views: a string's == with a literal calls
    // memcmp whatever the lengths, and this runs for every element.
    const bool closed_details = element && std::string_view(element->name) == "details" &&
                                !element->attributes.contains("open");
    const bool single_select = element && std::string_view(element->name) == "select" &&
                               !element->attributes.contains("multiple");

    std::span<const dom::NodeId> candidates = node.children;
    std::optional<dom::NodeId> option;
    if (single_select) {
        option = selected_option(node.children);
        candidates =
            option ? std::span<const dom::NodeId>(&*option, 1) : std::span<const dom::NodeId>();
    }
    const bool drops_blank_text = is_flex(display) || display == Display::Grid;

    // OPTIMIZATION: every candidate's node is about to be read: start fetching their
    // slots now so that the misses overlap instead of coming one after another in the loop below.
    // (Their styles are their blocks' representatives, which stay in the cache.)
    const std::vector<dom::Slot>& slots = document_.slots();
    for (const dom::NodeId child : candidates) {
        if (child.index < slots.size()) {
            const char* slot = reinterpret_cast<const char*>(&slots[child.index]);
            TAVNOR_PREFETCH(slot);
            TAVNOR_PREFETCH(slot + 64);
        }
    }

    for (const dom::NodeId child : candidates) {
        const dom::Node* c = document_.find(child);
        if (c == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));
        const dom::NodeKind& kind = c->kind;
        if (closed_details && !kind.is_element("summary")) continue;
        if (kind.comment() || kind.doctype()) continue;
        if (const dom::NodeKind::Element* e = kind.element()) {
            if (e->attributes.contains("hidden")) continue;
            // An element's display and position are its block's facts, which node()
            // is about to need as well.
            const BoxFacts& facts = box_facts(child);
            if (facts.display_or_default(e->name) == Display::None) continue;
            if (is_out_of_flow(facts.position)) {
                chosen.positioned.push_back(child);
                continue;
            }
        } else if (drops_blank_text && kind.text() && trim(kind.text()->data).empty()) {
            continue;
        }
        chosen.flow.push_back(child);
    }
    return {};
}

}  // namespace tavnor::layout
