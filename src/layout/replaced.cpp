// Replaced content: the size of an img from its decoded picture, its width and height
// attributes and its styles; its content (the picture scaled into the content box, or
// its alternative text when there is no picture); and the option a select shows.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "layout/engine.h"

namespace tavnor::layout {

namespace {

// The longest page length an image may reach, as for max-height's default.
constexpr float no_max_height = 1'000'000.0f;
// The line of an alternative text, in font sizes.
constexpr float alt_line_factor = 1.3f;

// An attribute that is a plain positive finite number ("120", "2.5"; not "120px").
std::optional<float> positive_number(const std::string* text) {
    if (text == nullptr || text->empty()) return std::nullopt;
    float value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(value) || !(value > 0)) {
        return std::nullopt;
    }
    return value;
}

const render::Frame* picture_of(const ImageMap& images, dom::NodeId id) {
    const auto found = images.find(id);
    return found == images.end() ? nullptr : found->second.get();
}

}  // namespace

std::optional<ImageSize> Engine::image_size(dom::NodeId id, float available_width,
                                            float font_size) {
    const dom::NodeKind* kind = document_.kind(id);
    if (kind == nullptr || !kind->is_element("img")) return std::nullopt;

    // Natural size: the picture's, or the alternative text's standing in for it.
    float natural_width = 0, natural_height = 0;
    if (const render::Frame* picture = picture_of(images_, id)) {
        natural_width = static_cast<float>(picture->width);
        natural_height = static_cast<float>(picture->height);
    } else if (const std::string* alt = document_.attribute(id, "alt"); alt && !alt->empty()) {
        const std::expected<float, Error> measured = measure(*alt, font_size);
        natural_width = measured ? *measured : 0;
        natural_height = font_size * alt_line_factor;
    }

    // Aspect ratio: the attributes' when both are numbers, else the natural one.
    const std::optional<float> width_attribute = positive_number(document_.attribute(id, "width"));
    const std::optional<float> height_attribute =
        positive_number(document_.attribute(id, "height"));
    float ratio = 1;
    if (width_attribute && height_attribute) {
        ratio = *width_attribute / *height_attribute;
    } else if (natural_width > 0 && natural_height > 0) {
        ratio = natural_width / natural_height;
    }

    // A CSS width makes the height attribute meaningless: only a CSS height counts
    // then. Styles carry every property, so "auto" (or any value that is not a
    // length) is what an absent width looks like.
    const StyleRef style = this->style(id);
    const std::optional<float> css_width = dimension(style, "width", available_width, font_size);
    std::optional<float> known_height = vertical_size(id, "height", font_size);
    if (!css_width && !known_height) known_height = height_attribute;

    // Width: the CSS width, the width attribute as a length (percentages of the
    // available width work), the known height at the ratio, the natural width.
    const std::string* width_text = document_.attribute(id, "width");
    float width = natural_width;
    if (css_width) {
        width = *css_width;
    } else if (const std::optional<float> w =
                   width_text ? length(*width_text, context(available_width, font_size))
                              : std::nullopt) {
        width = *w;
    } else if (known_height) {
        width = *known_height * ratio;
    }
    const float max_width =
        dimension(style, "max-width", available_width, font_size).value_or(available_width);
    width = std::max(0.0f, std::fmin(width, max_width));

    float height = known_height ? *known_height : width / ratio;
    const float max_height = vertical_size(id, "max-height", font_size).value_or(no_max_height);
    height = std::max(0.0f, std::fmin(height, max_height));
    return ImageSize{width, height};
}

std::expected<float, Error> Engine::image_content(const Container& container,
                                                  const ImageSize& image, bool forced_width) {
    float height = image.height;
    const auto found = images_.find(container.id);
    if (found != images_.end() && found->second) {
        // An imposed width (flex, grid, inline placement) keeps the picture's ratio
        // unless a CSS height decides.
        if (forced_width && image.width > 0 &&
            !vertical_size(container.id, "height", container.font)) {
            height = container.width * image.height / image.width;
        }
        commands.emplace_back(render::Command::Image{
            found->second, {container.x, container.y, container.width, height}});
        return height;
    }
    if (const std::string* alt = document_.attribute(container.id, "alt")) {
        const std::expected<float, Error> text_height =
            text(container.id, *alt, container.x, container.y, container.width, container.font);
        if (!text_height) return std::unexpected(text_height.error());
        height = std::max(height, *text_height);
    }
    return height;
}

std::optional<dom::NodeId> Engine::selected_option(std::span<const dom::NodeId> children) const {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        const dom::NodeKind* kind = document_.kind(*it);
        if (kind && kind->is_element("option") &&
            kind->element()->attributes.contains("selected")) {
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
