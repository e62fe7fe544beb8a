// Width estimates of a subtree: its natural width on one line (intrinsic), used for
// automatic inline widths and inline boxes, and the narrowest width its words allow
// (min_inline), used by flex items.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "layout/box_style.h"
#include "layout/engine.h"
#include "layout/flex_grid.h"
#include "layout/measured_words.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// The width of a text with its white space collapsed to single spaces, measured
// word by word so that no collapsed copy is built.
std::expected<float, Error> collapsed_width(Engine& engine, std::string_view text, float font) {
    float total = 0;
    bool first = true;
    std::optional<float> space;  // measured at the second word, as only then is it needed
    MeasuredWords words(text, engine.text_measure(), font);
    while (const MeasuredWord* word = words.next()) {
        // The space goes before each word but the first, so white space at either end adds
        // nothing. With words of 8 and 10 and a space of 4, " a  b " gives 8 + 4 + 10 = 22.
        if (!first) {
            if (!space) {
                const std::expected<float, Error> measured = engine.space_width(font);
                if (!measured) return std::unexpected(measured.error());
                space = *measured;
            }
            total += *space;
        }
        total += word->width;
        first = false;
    }
    // next() returns null both at the end of the text and when a word is refused, so a total cut
    // short by a failure is told apart only here.
    if (words.error()) return std::unexpected(Error::from(*words.error()));
    return total;
}

}  // namespace

std::expected<float, Error> Engine::intrinsic(dom::NodeId id, float font_size, int depth) {
    if (depth >= max_estimate_depth) return std::unexpected(ErrorKind::Limit);
    const dom::Node* node = document_.find(id);
    if (node == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));
    if (!buffers_.intrinsic_widths_ready) {
        buffers_.intrinsic_widths.assign(buffers_.slots.size(), IntrinsicMemo{});
        buffers_.intrinsic_widths_ready = true;
    }
    // A live node's slot is its own for the whole pass: the document does not change.
    if (const IntrinsicMemo& known = buffers_.intrinsic_widths[id.index];
        known.known &&
        std::bit_cast<std::uint32_t>(known.font_size) == std::bit_cast<std::uint32_t>(font_size)) {
        // Only the depth limit can fail a subtree that was estimated without error.
        if (depth + known.reach >= max_estimate_depth) return std::unexpected(ErrorKind::Limit);
        return known.width;
    }
    int reach = 0;
    const std::expected<float, Error> width = natural_width(id, node, font_size, depth, reach);
    if (width) buffers_.intrinsic_widths[id.index] = {font_size, *width, reach, true};
    return width;
}

std::expected<float, Error> Engine::natural_width(dom::NodeId id, const dom::Node* node,
                                                  float font_size, int depth, int& reach) {
    const float font = clamp_font(resolved_font(id).value_or(font_size));
    if (const dom::NodeKind::Text* t = node->kind.text())
        return collapsed_width(*this, t->data, font);
    const dom::NodeKind::Element* element = node->kind.element();
    if (element == nullptr) return 0.0f;

    if (const std::optional<ImageSize> image = image_size(id, viewport_width_, font)) {
        return image->width;
    }
    const BoxStyle style(this->style(id));
    if (const std::optional<float> w = length_of(style.get(Prop::Width), viewport_width_, font)) {
        return std::max(0.0f, *w);
    }
    const BoxFacts& facts = box_facts(id);
    if (facts.display_or_default(element->name) == Display::None ||
        is_out_of_flow(facts.position)) {
        return 0.0f;
    }

    const Edges padding = box_edges(style.get(Prop::Padding),
                                    {style.get(Prop::PaddingTop), style.get(Prop::PaddingRight),
                                     style.get(Prop::PaddingBottom), style.get(Prop::PaddingLeft)},
                                    context(viewport_width_, font));
    float sum = padding[Left] + padding[Right];
    std::span<const dom::NodeId> children = node->children;
    std::optional<dom::NodeId> option;
    if (std::string_view(element->name) == "select" && !element->attributes.contains("multiple")) {
        option = selected_option(node->children);
        children =
            option ? std::span<const dom::NodeId>(&*option, 1) : std::span<const dom::NodeId>();
    }
    int counted = 0;
    for (const dom::NodeId child : children) {
        const dom::Node* c = document_.find(child);
        if (c == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));
        if (c->kind.comment() || c->kind.doctype()) continue;
        if (display_of(child, c->kind) == Display::None ||
            is_out_of_flow(box_facts(child).position)) {
            continue;
        }
        const std::expected<float, Error> w = intrinsic(child, font, depth + 1);
        if (!w) return std::unexpected(w.error());
        // The child's estimate has just been remembered, or was found remembered.
        reach = std::max(reach, buffers_.intrinsic_widths[child.index].reach + 1);
        sum += *w;
        ++counted;
    }
    if (counted >= 2) {
        if (const std::optional<float> gap =
                length_of(style.get(Prop::Gap), viewport_width_, font)) {
            sum += std::max(0.0f, *gap) * static_cast<float>(counted - 1);
        }
    }
    return std::min(sum, viewport_width_);
}

std::expected<float, Error> Engine::min_inline(dom::NodeId id, float available_width, int depth) {
    if (depth >= max_estimate_depth) return std::unexpected(ErrorKind::Limit);
    const dom::Node* node = document_.find(id);
    if (node == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));
    const float font = clamp_font(resolved_font(id));
    if (const dom::NodeKind::Text* t = node->kind.text()) {
        if (box_facts(id).white_space == WhiteSpace::NoWrap) {
            return collapsed_width(*this, t->data, font);
        }
        float widest = 0;
        Tokens tokens(t->data);
        while (const std::optional<std::string_view> word = tokens.next()) {
            const std::expected<float, Error> w = measure(*word, font);
            if (!w) return std::unexpected(w.error());
            widest = std::max(widest, *w);
        }
        return widest;
    }
    if (node->kind.element() == nullptr) return 0.0f;
    const Display display = display_of(id, node->kind);
    if (display == Display::None || is_out_of_flow(box_facts(id).position)) return 0.0f;
    if (const std::optional<ImageSize> image = image_size(id, available_width, font)) {
        return image->width;
    }
    const bool single_line_row =
        is_flex_row(*this, id, display) && flex_grid_facts(id).wrap == FlexWrap::NoWrap;
    float combined = 0;
    for (const dom::NodeId child : node->children) {
        const std::expected<float, Error> w = min_inline(child, available_width, depth + 1);
        if (!w) return std::unexpected(w.error());
        combined = single_line_row ? combined + *w : std::max(combined, *w);
    }
    // The block's paddings: flex rows ask this of every item, and edges() by name
    // searched the style for five properties each time.
    const Edges padding = block_edges(box_facts(id).padding, context(available_width, font));
    return std::min(combined, available_width) + padding[Left] + padding[Right];
}

}  // namespace tavnor::layout
