#include "app/resources/image_phase.h"

#include <string>
#include <unordered_map>

namespace tavnor::app::resources {

namespace {

bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

}  // namespace

std::optional<std::string_view> picture_address(const dom::Document& document, dom::NodeId node) {
    const dom::NodeKind* kind = document.kind(node);
    if (kind == nullptr || !kind->is_element("img")) return std::nullopt;
    if (const std::string* src = document.attribute(node, "src")) return *src;
    if (const std::string* src = document.attribute(node, "data-src")) return *src;
    if (const std::string* srcset = document.attribute(node, "srcset")) {
        std::string_view text = *srcset;
        std::size_t start = 0;
        while (start < text.size() && ascii_space(text[start])) ++start;
        std::size_t end = start;
        while (end < text.size() && !ascii_space(text[end])) ++end;
        if (end > start) return text.substr(start, end - start);
    }
    return std::nullopt;
}

layout::ImageMap image_phase(const dom::Document& document, const url::Url& base,
                             const PictureBytes& bytes, std::uint64_t pixel_budget) {
    layout::ImageMap images;
    const auto nodes = document.preorder(document.root());
    if (!nodes) return images;
    // One decode per address; failures are remembered too, since the budget only
    // shrinks and a second try would fail again.
    std::unordered_map<std::string, Pixmap> decoded;
    for (const dom::NodeId node : *nodes) {
        const std::optional<std::string_view> address = picture_address(document, node);
        if (!address) continue;
        const std::expected<url::Url, url::Error> resolved = url::parse(*address, base);
        if (!resolved) continue;
        std::string key = resolved->href();
        auto known = decoded.find(key);
        if (known == decoded.end()) {
            Pixmap pixmap;
            if (const std::optional<std::span<const std::uint8_t>> stored = bytes(*resolved)) {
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
