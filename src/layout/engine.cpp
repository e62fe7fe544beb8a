#include "layout/engine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <variant>

#include "layout/box_facts.h"
#include "layout/flex_grid.h"
#include "layout/values.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

bool usable_viewport_side(float side) {
    // isnormal turns away NaN, infinity, zero and subnormal values, but lets negative numbers
    // through, hence the second test.
    return std::isnormal(side) && side > 0 && side <= max_viewport_side;
}

// max and min that ignore a NaN operand, as the width rules want.
float max_ignoring_nan(float a, float b) {
    return std::fmax(a, b);
}
float min_ignoring_nan(float a, float b) {
    return std::fmin(a, b);
}

}  // namespace

// A missing size becomes the default before clamping, so it obeys the same limits as a given one.
float clamp_font(std::optional<float> font) {
    return std::clamp(font.value_or(default_font_size), min_font_size, max_font_size);
}

std::expected<Scene, Error> layout_with_images(const dom::Document& document,
                                               const StyleMap& styles,
                                               const render::Renderer& renderer,
                                               float viewport_width, float viewport_height,
                                               const ImageMap& images) {
    if (!usable_viewport_side(viewport_width) || !usable_viewport_side(viewport_height)) {
        return std::unexpected(ErrorKind::Viewport);
    }
    try {
        // The engine lives inside the try block, so running out of memory in its constructor is
        // reported in the same way as during layout.
        Engine engine(document, styles, renderer, viewport_width, viewport_height, images);
        const std::expected<float, Error> outer =
            engine.node(document.root(), 0, 0, viewport_width, std::nullopt, 0);
        if (!outer) return std::unexpected(outer.error());
        return Scene{std::move(engine.boxes), std::move(engine.commands), *outer};
    } catch (const std::bad_alloc&) {
        // The box budget keeps the output small; running out of memory anyway
        // fails this frame like any other limit.
        return std::unexpected(ErrorKind::Limit);
    }
}

Engine::Engine(const dom::Document& document, const StyleMap& styles,
               const render::Renderer& renderer, float viewport_width, float viewport_height,
               const ImageMap& images)
    : document_(document),
      styles_(styles),
      images_(images),
      viewport_width_(viewport_width),
      viewport_height_(viewport_height),
      measure_(renderer),
      buffers_(lease_.get() != nullptr ? *lease_.get() : own_buffers_) {
    // A throw below gives the buffers back: lease_ is a member, destroyed then.
    buffers_.slots.assign(document.slots().size(), SlotMemo{});
    buffers_.children_by_depth.resize(max_node_depth + 1);
    index_styles();
    buffers_.facts.assign(buffers_.blocks.size() + 1, std::nullopt);
    buffers_.flex_grid_facts.assign(buffers_.blocks.size() + 1, std::nullopt);
    buffers_.intrinsic_widths_ready = false;
    buffers_.run_styles.assign(buffers_.blocks.size(), PassBuffers::BlockRunStyle{});
    // OPTIMIZATION: room for one box and about one command per node up front, so that the lists
    // rarely move while they grow; the sizes of the previous pass over the same
    // page when there was one.
    const std::size_t expected = std::min(document.count() + 16, max_boxes);
    const bool same_page = buffers_.last_document == document.root().document &&
                           buffers_.last_count == document.count();
    boxes.reserve(same_page ? buffers_.last_boxes : expected);
    commands.reserve(same_page ? buffers_.last_commands : expected + expected / 4);
}

Engine::~Engine() {
    buffers_.last_document = document_.root().document;
    buffers_.last_count = document_.count();
    buffers_.last_boxes = boxes.size();
    buffers_.last_commands = commands.size();
}

// Finds one colour for the two background properties, looking in the memo first. Both texts
// together form the key, since the same shorthand can give different results with another
// background-color. Text without any colour yields transparent, and that answer is remembered as
// well, so it is not parsed again while the memo holds it.
render::Color Engine::background(const std::optional<std::string_view>& background,
                                 const std::optional<std::string_view>& background_color) {
    if (const BackgroundMemo* known = backgrounds_.find([&](const BackgroundMemo& m) {
            return same_text(m.background, background) &&
                   same_text(m.background_color, background_color);
        })) {
        return known->colour;
    }
    render::Color colour{0, 0, 0, 0};
    const auto parse = [&]() -> std::optional<render::Color> {
        if (background) {
            // The whole text comes first, so the commas within a single colour value are not
            // mistaken for those between layers.
            if (const std::optional<render::Color> c = color(*background)) return c;
            // With several layers the colour belongs to the last one: in "url(a.png), red" the
            // part after the last comma is tried.
            if (const std::size_t comma = background->rfind(','); comma != std::string_view::npos) {
                if (const std::optional<render::Color> c = color(background->substr(comma + 1))) {
                    return c;
                }
            }
            // Otherwise the first token that is a colour by itself wins.
            Tokens tokens(*background);
            while (const std::optional<std::string_view> token = tokens.next()) {
                if (const std::optional<render::Color> c = color(*token)) return c;
            }
        }
        // Reached only when the shorthand is absent or holds no colour.
        if (background_color) return color(*background_color);
        return std::nullopt;
    };
    if (const std::optional<render::Color> c = parse()) colour = *c;
    backgrounds_.remember({background, background_color, colour});
    return colour;
}

std::expected<float, Error> Engine::measure(std::string_view string, float size) {
    const std::expected<float, render::Error> w = measure_.width(string, size);
    if (!w) return std::unexpected(Error::from(w.error()));
    return *w;
}

void Engine::translate(std::size_t first_command, std::size_t first_box, float dx, float dy) {
    for (std::size_t i = first_command; i < commands.size(); ++i) move(commands[i], dx, dy);
    for (std::size_t i = first_box; i < boxes.size(); ++i) {
        boxes[i].rect.x += dx;
        boxes[i].rect.y += dy;
        boxes[i].content.x += dx;
        boxes[i].content.y += dy;
    }
}

namespace {

// The steps of Engine::node, in the order it takes them. Free functions of this
// file: OPTIMIZATION: the compiler folds each back into node(), its only caller,
// where member functions cost a call with a dozen arguments per element.

// One element's box while node() lays it out: its edges and widths, its
// border-box and content-box origins, and where its box and the commands whose
// heights wait for the content are in the lists.
struct OpenBox {
    Edges margin{}, padding{};
    float border = 0;
    float extras = 0;  // the horizontal paddings and borders
    bool border_box = false;
    float content_width = 0, box_width = 0;
    float x = 0, y = 0;    // border box
    float cx = 0, cy = 0;  // content box
    std::size_t box_index = 0, command_start = 0, rect_index = 0;
    std::optional<std::size_t> clip_index;
};

// The height of an element that takes no space (0) or of a line break; none for an
// element that is laid out.
std::optional<float> skipped_height(Engine& engine, dom::NodeId id,
                                    const dom::NodeKind::Element* element, const BoxFacts& facts,
                                    Display display, float font) {
    // These elements take no space and emit nothing.
    if (display == Display::None) return 0.0f;
    if (facts.hidden) return 0.0f;
    if (is_out_of_flow(facts.position) && clipped_out(engine.style(id))) return 0.0f;
    if (element && element->attributes.contains("hidden")) return 0.0f;
    // A line break is one line of the element's font, drawn as nothing.
    if (element && std::string_view(element->name) == "br") return font * 1.25f;
    return std::nullopt;
}

// The used widths follow CSS 2.1 §10.3.3 (block-level, non-replaced: the width
// fills the containing block less the margins, borders and paddings) unless the
// box has a forced width (a flex or grid item), a picture's width (§10.3.2), a
// width of its own, or shrinks to its content (inline and inline-block, as
// §10.3.9's shrink-to-fit); then §10.4 clamps it by min-width and max-width.
// FIXME: auto margins only centre (see BoxFacts::centred); an over-constrained
// box does not give its right margin up.
OpenBox box_widths(Engine& engine, dom::NodeId id, const BoxFacts& facts, Display display,
                   const std::optional<ImageSize>& image, float available_width,
                   std::optional<float> forced_width, float font, int depth) {
    OpenBox box;
    const LengthContext by_width = engine.context(available_width, font);
    box.margin = engine.block_edges(facts.margin, by_width);
    box.padding = engine.block_edges(facts.padding, by_width);
    box.border = std::max(0.0f, facts.border_width.in(by_width).value_or(0));
    box.extras = box.padding[Left] + box.padding[Right] + 2 * box.border;
    box.border_box = facts.box_sizing == BoxSizing::BorderBox;

    float width = 0;
    if (forced_width) {
        width = *forced_width;
    } else if (image) {
        width = image->width;
    } else if (const std::optional<float> w = facts.width.in(by_width)) {
        width = *w;
    } else if (display == Display::InlineBlock || display == Display::Inline) {
        const std::expected<float, Error> natural = engine.intrinsic(id, font, depth);
        width = natural ? *natural : available_width;
    } else {
        width = available_width - box.margin[Left] - box.margin[Right] -
                (box.border_box ? 0 : box.extras);
    }
    const float min_width = facts.min_width.in(by_width).value_or(0);
    const float max_width = facts.max_width.in(by_width).value_or(max_length);
    float w = max_ignoring_nan(width, min_width);
    w = min_ignoring_nan(w, max_width);
    w = max_ignoring_nan(w, 0);
    if (box.border_box) w = std::max(0.0f, w - box.extras);
    box.content_width = w;
    box.box_width = w + box.extras;
    return box;
}

// Places the box and emits its background and clip, with their heights still 0.
void open_box(Engine& engine, OpenBox& box, dom::NodeId id, const BoxFacts& facts, float x, float y,
              float available_width, float font) {
    const float margin_left =
        facts.centred ? std::max(0.0f, available_width - box.box_width) * 0.5f : box.margin[Left];
    box.x = x + margin_left;
    box.y = y + box.margin[Top];
    box.cx = box.x + box.border + box.padding[Left];
    box.cy = box.y + box.border + box.padding[Top];

    // The heights are filled in by close_box once the content is laid out.
    box.box_index = engine.boxes.size();
    box.command_start = engine.commands.size();
    engine.boxes.push_back(
        BoxNode{{box.x, box.y, box.box_width, 0}, {box.cx, box.cy, box.content_width, 0}, id});
    const float radius =
        std::max(0.0f, facts.border_radius.in(engine.context(box.box_width, font)).value_or(0));
    box.rect_index = engine.commands.size();
    engine.emit(render::Command::Rect{{box.x, box.y, box.box_width, 0}, facts.background, radius});
    if (facts.overflow != Overflow::Visible) {
        box.clip_index = engine.commands.size();
        engine.emit(render::Command::PushClip{{box.x, box.y, box.box_width, 0}});
    }
}

// The flow children laid out as the container's display says; returns their height.
std::expected<float, Error> flow_content(Engine& engine, const Container& container,
                                         std::span<const dom::NodeId> flow, int depth) {
    if (is_flex_row(engine, container.id, container.display)) {
        return flex_row(engine, container, flow, depth);
    }
    if (container.display == Display::Grid) return grid(engine, container, flow, depth);
    return engine.normal_flow(container, flow, depth);
}

// The content height follows CSS 2.1 §10.6.3 (the height of the content laid out)
// unless the box has a height of its own (§10.5); §10.7 raises it to min-height.
// FIXME: max-height is not read.
float content_height(Engine& engine, dom::NodeId id, const BoxFacts& facts, const OpenBox& box,
                     float laid_out, float font) {
    float h = laid_out;
    if (const std::optional<float> v = engine.block_vertical(id, facts.height, font)) {
        h = *v;
        if (box.border_box) {
            h = std::max(0.0f, *v - box.padding[Top] - box.padding[Bottom] - 2 * box.border);
        }
    }
    const float min_height = engine.block_vertical(id, facts.min_height, font).value_or(0);
    h = max_ignoring_nan(h, min_height);
    h = max_ignoring_nan(h, 0);
    return h;
}

// Fills in the heights left open and pops the clip; returns the border-box height.
float close_box(Engine& engine, const OpenBox& box, float h) {
    const float box_height = h + box.padding[Top] + box.padding[Bottom] + 2 * box.border;
    engine.boxes[box.box_index].rect.height = box_height;
    engine.boxes[box.box_index].content.height = h;
    // The indexes are past the end when the list had stopped growing (see emit).
    if (box.rect_index < engine.commands.size()) {
        if (auto* rect = std::get_if<render::Command::Rect>(&engine.commands[box.rect_index].op)) {
            rect->rect.height = box_height;
        }
    }
    if (box.clip_index) {
        if (*box.clip_index < engine.commands.size()) {
            if (auto* clip =
                    std::get_if<render::Command::PushClip>(&engine.commands[*box.clip_index].op)) {
                clip->rect.height = box_height;
            }
        }
        engine.emit(render::Command::PopClip{});
    }
    return box_height;
}

// Positioned children come after the PopClip: this element's clip does not cut
// them. A fixed child is placed against the viewport, an absolute one against this
// element's content box (CSS 2.1 §10.1, with every element taken as positioned),
// at its left and top offsets.
std::expected<void, Error> place_positioned(Engine& engine, const OpenBox& box,
                                            std::span<const dom::NodeId> positioned, float h,
                                            float font, int depth) {
    for (const dom::NodeId child : positioned) {
        const StyleRef child_style = engine.style(child);
        float ox = 0, oy = 0, cb_width = engine.viewport_width(),
              cb_height = engine.viewport_height();
        if (engine.box_facts(child).position != Position::Fixed) {
            ox = box.cx, oy = box.cy, cb_width = box.content_width, cb_height = h;
        }
        const float left = engine.dimension(child_style, "left", cb_width, font).value_or(0);
        const float top = engine.dimension(child_style, "top", cb_height, font).value_or(0);
        const std::expected<float, Error> placed =
            engine.node(child, ox + left, oy + top, cb_width, std::nullopt, depth + 1);
        if (!placed) return std::unexpected(placed.error());
    }
    return {};
}

}  // namespace

// The per-element procedure: skip what takes no space, settle the box's widths,
// open its box and background, lay out its content, settle its height, close the
// box, then place its positioned children and shift it by a relative offset.
std::expected<float, Error> Engine::node(dom::NodeId id, float x, float y, float available_width,
                                         std::optional<float> forced_width, int depth) {
    if (depth > max_node_depth || boxes.size() >= max_boxes) {
        return std::unexpected(ErrorKind::Limit);
    }
    const dom::Node* node = document_.find(id);
    if (node == nullptr) return std::unexpected(Error::from(dom::Error::InvalidId));

    const float font = clamp_font(resolved_font(id));
    const dom::NodeKind& kind = node->kind;
    if (kind.comment() || kind.doctype()) return 0.0f;
    if (const dom::NodeKind::Text* t = kind.text()) {
        return text(id, t->data, x, y, forced_width.value_or(available_width), font);
    }
    const dom::NodeKind::Element* element = kind.element();
    const std::string_view name = element ? std::string_view(element->name) : "#document";
    const BoxFacts& facts = box_facts(id);
    const Display display = facts.display_or_default(name);
    if (const std::optional<float> skipped =
            skipped_height(*this, id, element, facts, display, font)) {
        return *skipped;
    }

    const std::optional<ImageSize> image = image_size(id, available_width, font);
    OpenBox box =
        box_widths(*this, id, facts, display, image, available_width, forced_width, font, depth);
    open_box(*this, box, id, facts, x, y, available_width, font);

    Children& children = buffers_.children_by_depth[static_cast<std::size_t>(depth)];
    if (std::expected<void, Error> chosen = choose_children(*node, display, children); !chosen) {
        return std::unexpected(chosen.error());
    }
    const float gap = std::max(0.0f, facts.gap.in(context(box.content_width, font)).value_or(0));
    const Container container{id,     display,          font,
                              box.cx, box.cy,           box.content_width,
                              gap,    box.padding[Top], box.padding[Bottom]};
    const std::expected<float, Error> content =
        image ? image_content(container, *image, forced_width.has_value())
              : flow_content(*this, container, children.flow, depth);
    if (!content) return std::unexpected(content.error());

    const float h = content_height(*this, id, facts, box, *content, font);
    const float box_height = close_box(*this, box, h);
    if (std::expected<void, Error> placed =
            place_positioned(*this, box, children.positioned, h, font, depth);
        !placed) {
        return std::unexpected(placed.error());
    }
    if (facts.position == Position::Relative) {
        // CSS 2.1 §9.4.3: a relatively positioned box is laid out in the flow, then
        // it and everything it drew are shifted by its left and top offsets.
        const float dx = facts.left.in(context(available_width, font)).value_or(0);
        const float dy = facts.top.in(context(viewport_height_, font)).value_or(0);
        translate(box.command_start, box.box_index, dx, dy);
    }
    return box.margin[Top] + box_height + box.margin[Bottom];
}

}  // namespace tavnor::layout
