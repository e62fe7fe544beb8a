// Style reads of the layout Engine: raw values, lengths, font sizes and the
// vertical sizes that depend on a definite ancestor height.
#include <cmath>
#include <string>

#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// The font size of a `font` shorthand: its first token (cut at "/") that ends in px
// or em or starts with clamp( decides; nothing when that token does not convert.
struct FontShorthand {
    bool decided = false;
    std::optional<float> size;
};

FontShorthand font_shorthand_size(std::string_view font, const LengthContext& context) {
    Tokens tokens(font);
    while (std::optional<std::string_view> token = tokens.next()) {
        std::string_view t = token->substr(0, token->find('/'));
        if (t.ends_with("px") || t.ends_with("em") || t.starts_with("clamp(")) {
            return {true, length(t, context)};
        }
    }
    return {};
}

}  // namespace

StyleRef Engine::style(dom::NodeId id) const {
    if (!document_.valid(id)) return StyleRef();
    StyleMemo& memo = style_by_slot_[id.index];
    if (!memo.known) {
        // Only a live handle gets here, so the entry found is this node's own.
        const auto it = styles_.find(id);
        memo = {true, it != styles_.end() ? &it->second : nullptr};
    }
    return StyleRef(memo.style);
}

std::optional<float> Engine::dimension(StyleRef style, PropertyName property,
                                       float percent_base, float em) const {
    const std::optional<std::string_view> v = style.get(property);
    if (!v) return std::nullopt;
    return length(*v, context(percent_base, em));
}

std::string_view Engine::display_of(dom::NodeId id, const dom::NodeKind& kind) const {
    if (const std::optional<std::string_view> d = value(id, "display")) return *d;
    if (const dom::NodeKind::Element* e = kind.element()) return default_display(e->name);
    if (kind.is_document()) return default_display("#document");
    return "inline";
}

std::optional<float> Engine::resolved_font(dom::NodeId id) {
    if (!document_.valid(id)) return std::nullopt;
    // Every node's answer is a pure function of the tree and the styles, which do
    // not change during a pass, so it is worked out once per node.
    FontMemo& memo = font_by_slot_[id.index];
    if (memo.known) return memo.size;

    const LengthContext sixteen = context(16, 16);
    const std::optional<std::string_view> start = value(id, "font-size");
    dom::NodeId current = id;
    std::optional<float> result;
    bool decided = false;
    for (int visited = 1;; ++visited) {
        if (const std::optional<std::string_view> font = value(current, "font")) {
            const FontShorthand shorthand = font_shorthand_size(*font, sixteen);
            if (shorthand.decided && shorthand.size) {
                result = shorthand.size;
                decided = true;
                break;
            }
        }
        if (visited >= max_font_walk) break;
        const std::optional<dom::NodeId> parent = document_.parent(current);
        if (!parent) break;
        const std::optional<std::string_view> parent_size = value(*parent, "font-size");
        if (!parent_size) {
            if (start) break;
        } else if (!start || *parent_size != *start) {
            break;
        }
        current = *parent;
        // From here on the walk is the parent's own (its size is the same start
        // text), so a parent already worked out gives the answer.
        if (const FontMemo& known = font_by_slot_[current.index]; known.known) {
            memo = known;
            return known.size;
        }
    }
    if (!decided) result = dimension(current, "font-size", 16, 16);
    memo = FontMemo{true, result};
    return result;
}

std::optional<float> Engine::vertical_size(dom::NodeId id, PropertyName property, float em) {
    return vertical_length(id, value(id, property), em);
}

std::optional<float> Engine::vertical_length(dom::NodeId id, std::optional<std::string_view> v,
                                             float em) {
    if (!v) return std::nullopt;
    if (v->find('%') != std::string_view::npos) {
        const std::optional<float> base = definite_parent_height(id, 0);
        if (!base) return std::nullopt;
        return length(*v, context(*base, em));
    }
    return length(*v, context(viewport_height_, em));
}

std::optional<float> Engine::definite_parent_height(dom::NodeId id, int steps) {
    if (steps > max_parent_height_steps) return std::nullopt;
    const std::optional<dom::NodeId> parent = document_.parent(id);
    if (!parent) return std::nullopt;
    if (*parent == document_.root()) return viewport_height_;
    const std::optional<std::string_view> height = value(*parent, "height");
    if (!height) return std::nullopt;
    // The parent's em only matters for em lengths; its font walk is skipped otherwise.
    const auto parent_em = [&] {
        return height->find("em") == std::string_view::npos ? default_font_size
                                                             : resolved_font(*parent).value_or(16);
    };
    if (height->find('%') != std::string_view::npos) {
        const std::optional<float> base = definite_parent_height(*parent, steps + 1);
        if (!base) return std::nullopt;
        return length(*height, context(*base, parent_em()));
    }
    return length(*height, context(viewport_height_, parent_em()));
}

}  // namespace tavnor::layout
