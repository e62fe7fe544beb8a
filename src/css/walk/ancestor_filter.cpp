/*
 * Collects what an element's ancestors are called into the filter's bits, starting at the parent
 * and going up. Bits are only ever set, so the order of additions does not matter.
 */
#include "css/walk/ancestor_filter.h"

#include "css/syntax/text.h"

namespace tavnor::css {

// Ids and classes are hashed as written; feature_hash folds the case of type names alone.
void AncestorFilter::add_element(const dom::NodeKind::Element& element) {
    add(feature_hash(FeatureKind::Type, element.name));
    if (const std::string* id = element.attributes.find("id"))
        add(feature_hash(FeatureKind::Id, *id));
    if (const std::string* classes = element.attributes.find("class")) {
        std::string_view list = *classes;
        std::size_t at = 0;
        while (at < list.size()) {
            while (at < list.size() && text::is_ascii_space(list[at])) ++at;
            std::size_t end = at;
            while (end < list.size() && !text::is_ascii_space(list[end])) ++end;
            // White space at the end of the list leaves an empty token, which must not set bits.
            if (end > at) add(feature_hash(FeatureKind::Class, list.substr(at, end - at)));
            at = end;
        }
    }
}

AncestorFilter AncestorFilter::of_ancestors(const dom::Document& document, dom::NodeId node) {
    AncestorFilter filter;
    // The walk follows live parent links only; the tree's depth limit bounds it.
    for (auto up = document.parent(node); up; up = document.parent(*up)) {
        const dom::NodeKind* kind = document.kind(*up);
        if (kind == nullptr) break;
        // Ancestors that are not elements add nothing, but the walk continues past them.
        if (const auto* element = kind->element()) filter.add_element(*element);
    }
    return filter;
}

}  // namespace tavnor::css
