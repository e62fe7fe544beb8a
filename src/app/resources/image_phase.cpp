#include "app/resources/image_phase.h"

#include <string>
#include <unordered_map>

#include "app/resources/discovery.h"

namespace tavnor::app::resources {

layout::ImageMap image_phase(const dom::Document& document, const url::Url& base,
                             const PictureBytes& bytes, std::uint64_t pixel_budget) {
    layout::ImageMap images;
    const auto nodes = document.preorder(document.root());
    if (!nodes) return images;
    // One decode per address; failures are remembered too, since the budget only
    // shrinks and a second try would fail again.
    std::unordered_map<std::string, Pixmap> decoded;
    for (const dom::NodeId node : *nodes) {
        // The same address rules as discovery, so that the key is the one the picture
        // was downloaded under.
        const std::optional<Found> found = resource(document, node);
        if (!found || found->kind != Kind::Picture || !found->address) continue;
        const std::optional<Resolved> resolved = resolve(base, Kind::Picture, *found->address);
        if (!resolved) continue;
        std::string key = resolved->url.href();
        auto known = decoded.find(key);
        if (known == decoded.end()) {
            Pixmap pixmap;
            if (const std::optional<std::span<const std::uint8_t>> stored = bytes(resolved->url)) {
                pixmap = picture(*stored, pixel_budget);
                if (pixmap) pixel_budget -= std::uint64_t{pixmap->width} * pixmap->height;
            }
            known = decoded.emplace(std::move(key), std::move(pixmap)).first;
        }
        if (known->second) images.emplace(node, known->second);
    }
    return images;
}

}  // namespace tavnor::app::resources
