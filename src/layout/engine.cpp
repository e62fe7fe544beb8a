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
    return std::isnormal(side) && side > 0 && side <= max_viewport_side;
}

// max and min that ignore a NaN operand, as the width rules want.
float max_ignoring_nan(float a, float b) { return std::fmax(a, b); }
float min_ignoring_nan(float a, float b) { return std::fmin(a, b); }

}  // namespace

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

namespace {

PassBuffers& free_buffers(PassBuffers& own) {
    thread_local PassBuffers shared;
    if (shared.in_use) return own;
    shared.in_use = true;
    return shared;
}

}  // namespace

Engine::Engine(const dom::Document& document, const StyleMap& styles,
               const render::Renderer& renderer, float viewport_width, float viewport_height,
               const ImageMap& images)
    : document_(document),
      styles_(styles),
      images_(images),
      viewport_width_(viewport_width),
      viewport_height_(viewport_height),
      measure_(renderer),
      buffers_(free_buffers(own_buffers_)) {
    try {
        buffers_.slots.assign(document.slots().size(), SlotMemo{});
        buffers_.children_by_depth.resize(max_node_depth + 1);
        index_styles();
        buffers_.facts.assign(buffers_.blocks.size() + 1, std::nullopt);
        buffers_.flex_grid_facts.assign(buffers_.blocks.size() + 1, std::nullopt);
        buffers_.intrinsic_widths_ready = false;
        buffers_.run_styles.assign(buffers_.blocks.size(), PassBuffers::BlockRunStyle{});
    } catch (...) {
        buffers_.in_use = false;  // no destructor runs for a constructor that throws
        throw;
    }
    // Room for one box and about one command per node up front, so that the lists
    // rarely move while they grow; the sizes of the previous pass over the same
    // page when there was one.
    const std::size_t expected = std::min(document.count() + 16, max_boxes);
    const bool same_page = buffers_.last_document == document.root().document &&
                           buffers_.last_count == document.count();
    try {
        boxes.reserve(same_page ? buffers_.last_boxes : expected);
        commands.reserve(same_page ? buffers_.last_commands : expected + expected / 4);
    } catch (...) {
        buffers_.in_use = false;
        throw;
    }
}

Engine::~Engine() {
    buffers_.last_document = document_.root().document;
    buffers_.last_count = document_.count();
    buffers_.last_boxes = boxes.size();
    buffers_.last_commands = commands.size();
    buffers_.in_use = false;
}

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
            if (const std::optional<render::Color> c = color(*background)) return c;
            if (const std::size_t comma = background->rfind(','); comma != std::string_view::npos) {
                if (const std::optional<render::Color> c = color(background->substr(comma + 1))) {
                    return c;
                }
            }
            Tokens tokens(*background);
            while (const std::optional<std::string_view> token = tokens.next()) {
                if (const std::optional<render::Color> c = color(*token)) return c;
            }
        }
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
    for (std::size_t i = first_command; i < commands.size(); ++i) {
        std::visit(
            [&](auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, render::Command::Text>) {
                    c.x += dx;
                    c.y += dy;
                } else if constexpr (!std::is_same_v<T, render::Command::PopClip>) {
                    c.rect.x += dx;
                    c.rect.y += dy;
                }
            },
            commands[i].op);
    }
    for (std::size_t i = first_box; i < boxes.size(); ++i) {
        boxes[i].rect.x += dx;
        boxes[i].rect.y += dy;
        boxes[i].content.x += dx;
        boxes[i].content.y += dy;
    }
}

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

    // Skipping rules: these elements take no space and emit nothing.
    const StyleRef computed = this->style(id);
    const BoxFacts& facts = box_facts(id);
    // The default only when there is no computed display: value_or would work it out always.
    const std::string_view display = facts.display ? *facts.display : default_display(name);
    if (display == "none") return 0.0f;
    if (facts.hidden) return 0.0f;
    const std::string_view position = facts.position;
    if ((position == "fixed" || position == "absolute") && clipped_out(computed)) return 0.0f;
    if (element && element->attributes.contains("hidden")) return 0.0f;
    if (element && name == "br") return font * 1.25f;

    // Box model.
    const LengthContext by_width = context(available_width, font);
    const Edges margin = block_edges(facts.margin, by_width);
    const Edges padding = block_edges(facts.padding, by_width);
    const float border = std::max(0.0f, facts.border_width.in(by_width).value_or(0));
    const float extras = padding[Left] + padding[Right] + 2 * border;
    const bool border_box = facts.border_box;
    const std::optional<ImageSize> image = image_size(id, available_width, font);

    float width = 0;
    if (forced_width) {
        width = *forced_width;
    } else if (image) {
        width = image->width;
    } else if (const std::optional<float> w = facts.width.in(by_width)) {
        width = *w;
    } else if (display == "inline-block" || display == "inline") {
        const std::expected<float, Error> natural = intrinsic(id, font, depth);
        width = natural ? *natural : available_width;
    } else {
        width = available_width - margin[Left] - margin[Right] - (border_box ? 0 : extras);
    }
    const float min_width = facts.min_width.in(by_width).value_or(0);
    const float max_width = facts.max_width.in(by_width).value_or(max_length);
    float w = max_ignoring_nan(width, min_width);
    w = min_ignoring_nan(w, max_width);
    w = max_ignoring_nan(w, 0);
    if (border_box) w = std::max(0.0f, w - extras);
    const float content_width = w;
    const float box_width = w + extras;

    const float margin_left = facts.centred ? std::max(0.0f, available_width - box_width) * 0.5f
                                            : margin[Left];
    const float bx = x + margin_left;
    const float by = y + margin[Top];
    const float cx = bx + border + padding[Left];
    const float cy = by + border + padding[Top];

    const std::size_t box_index = boxes.size();
    const std::size_t command_start = commands.size();
    boxes.push_back(BoxNode{{bx, by, box_width, 0}, {cx, cy, content_width, 0}, id});

    const float radius =
        std::max(0.0f, facts.border_radius.in(context(box_width, font)).value_or(0));
    const std::size_t rect_index = commands.size();
    emit(render::Command::Rect{{bx, by, box_width, 0}, facts.background, radius});
    std::optional<std::size_t> clip_index;
    if (facts.clips) {
        clip_index = commands.size();
        emit(render::Command::PushClip{{bx, by, box_width, 0}});
    }

    Children* const children = &buffers_.children_by_depth[static_cast<std::size_t>(depth)];
    if (std::expected<void, Error> chosen = choose_children(*node, display, *children); !chosen) {
        return std::unexpected(chosen.error());
    }
    const float gap =
        std::max(0.0f, facts.gap.in(context(content_width, font)).value_or(0));

    // Content.
    const Container container{id, computed, display, font, cx, cy, content_width, gap,
                              padding[Top], padding[Bottom]};
    float h = 0;
    if (image) {
        std::expected<float, Error> content = image_content(container, *image, forced_width.has_value());
        if (!content) return std::unexpected(content.error());
        h = *content;
    } else {
        std::expected<float, Error> content =
            is_flex_row(display, computed) ? flex_row(*this, container, children->flow, depth)
            : display == "grid"            ? grid(*this, container, children->flow, depth)
                                           : normal_flow(container, children->flow, depth);
        if (!content) return std::unexpected(content.error());
        h = *content;
    }

    // Final height.
    if (const std::optional<float> v = block_vertical(id, facts.height, font)) {
        h = *v;
        if (border_box) h = std::max(0.0f, *v - padding[Top] - padding[Bottom] - 2 * border);
    }
    const float min_height = block_vertical(id, facts.min_height, font).value_or(0);
    h = max_ignoring_nan(h, min_height);
    h = max_ignoring_nan(h, 0);
    const float box_height = h + padding[Top] + padding[Bottom] + 2 * border;

    boxes[box_index].rect.height = box_height;
    boxes[box_index].content.height = h;
    // The indexes are past the end when the list had stopped growing (see emit).
    if (rect_index < commands.size()) {
        if (auto* rect = std::get_if<render::Command::Rect>(&commands[rect_index].op)) {
            rect->rect.height = box_height;
        }
    }
    if (clip_index) {
        if (*clip_index < commands.size()) {
            if (auto* clip = std::get_if<render::Command::PushClip>(&commands[*clip_index].op)) {
                clip->rect.height = box_height;
            }
        }
        emit(render::Command::PopClip{});
    }

    // Positioned children come after the PopClip: this element's clip does not cut them.
    for (const dom::NodeId child : children->positioned) {
        const StyleRef child_style = this->style(child);
        float ox = 0, oy = 0, cb_width = viewport_width_, cb_height = viewport_height_;
        if (!child_style.is("position", "fixed")) {
            ox = cx, oy = cy, cb_width = content_width, cb_height = h;
        }
        const float left = dimension(child_style, "left", cb_width, font).value_or(0);
        const float top = dimension(child_style, "top", cb_height, font).value_or(0);
        const std::expected<float, Error> placed =
            this->node(child, ox + left, oy + top, cb_width, std::nullopt, depth + 1);
        if (!placed) return std::unexpected(placed.error());
    }

    if (facts.relative) {
        const float dx = facts.left.in(by_width).value_or(0);
        const float dy = facts.top.in(context(viewport_height_, font)).value_or(0);
        translate(command_start, box_index, dx, dy);
    }
    return margin[Top] + box_height + margin[Bottom];
}

}  // namespace tavnor::layout
