// Replaced content: the option a single-choice select shows, and the size and content
// of images (pictures arrive with a later change; until then no element has an image
// size and every img is laid out like an inline element).
#include "layout/engine.h"

namespace tavnor::layout {

std::optional<ImageSize> Engine::image_size(dom::NodeId, float, float) { return std::nullopt; }

std::expected<float, Error> Engine::image_content(const Container&, const ImageSize& image, bool) {
    return image.height;
}

std::optional<dom::NodeId> Engine::selected_option(std::span<const dom::NodeId> children) const {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const dom::NodeKind* kind = document_.kind(*it);
        if (kind && kind->is_element("option") && kind->element()->attributes.contains("selected")) {
            return *it;
        }
    }
    for (const dom::NodeId child : children) {
        const dom::NodeKind* kind = document_.kind(child);
        if (kind && kind->is_element("option")) return child;
    }
    return std::nullopt;
}

}  // namespace tavnor::layout
