// Style reads of the layout Engine: raw values, lengths, font sizes and the
// vertical sizes that depend on a definite ancestor height.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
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

void Engine::index_styles() {
    // OPTIMIZATION: one walk over the map's entries, which lie close together in memory, rather
    // than a hash lookup per node: each lookup waited for its bucket and its entry
    // in turn. Nodes laid out read their style from their block's representative,
    // which the whole page shares and keeps in the cache.
    StyleBlocks& blocks = buffers_.blocks;
    blocks.clear();
    const std::uint64_t document = document_.identity();
    const std::size_t slot_count = buffers_.slots.size();
    for (const auto& [id, style] : styles_) {
        // An entry of another document is no node's here. An entry made for a
        // removed node is told from the live one by its generation, which style()
        // compares with the live handle's; the document's slots are read only when
        // two entries name one slot, so that the walk does not wait for them.
        if (id.document != document || id.index >= slot_count) continue;
        SlotMemo& memo = buffers_.slots[id.index];
        if (memo.style != nullptr && !document_.valid(id)) continue;
        memo.generation = id.generation;
        memo.block = blocks.add(style);
        memo.style = blocks.representative(memo.block);
    }
}

std::optional<float> Engine::dimension(StyleRef style, PropertyName property, float percent_base,
                                       float em) const {
    const std::optional<std::string_view> v = style.get(property);
    if (!v) return std::nullopt;
    return length(*v, context(percent_base, em));
}

namespace {

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same_context(const LengthContext& a, const LengthContext& b) {
    return same_bits(a.percent_base, b.percent_base) && same_bits(a.em, b.em) &&
           same_bits(a.viewport_width, b.viewport_width) &&
           same_bits(a.viewport_height, b.viewport_height);
}

}  // namespace

Edges Engine::box_edges(const std::optional<std::string_view>& shorthand,
                        const std::array<std::optional<std::string_view>, 4>& sides,
                        const LengthContext& context) {
    if (const EdgesMemo* known = edges_.find([&](const EdgesMemo& m) {
            return same_text(m.shorthand, shorthand) && same_text(m.sides[0], sides[0]) &&
                   same_text(m.sides[1], sides[1]) && same_text(m.sides[2], sides[2]) &&
                   same_text(m.sides[3], sides[3]) &&
                   (m.context_free || same_context(m.context, context));
        })) {
        return known->edges;
    }
    const Edges parsed = edges(shorthand, sides, context);
    const bool free = context_free(shorthand) && context_free(sides[0]) && context_free(sides[1]) &&
                      context_free(sides[2]) && context_free(sides[3]);
    edges_.remember({shorthand, sides, context, free, parsed});
    return parsed;
}

Display Engine::display_of(dom::NodeId id, const dom::NodeKind& kind) {
    if (const std::optional<Display> d = box_facts(id).display) return *d;
    if (const dom::NodeKind::Element* e = kind.element()) return default_display_keyword(e->name);
    if (kind.is_document()) return default_display_keyword("#document");
    return Display::Inline;
}

std::optional<float> Engine::resolved_font(dom::NodeId id) {
    if (!document_.valid(id)) return std::nullopt;
    // OPTIMIZATION: every node's answer is a pure function of the tree and the
    // styles, which do not change during a pass, so it is worked out once per node.
    SlotMemo& memo = buffers_.slots[id.index];
    if (memo.font_known) return memo.font;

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
        } else if (!start || !(same_text(parent_size, start) || *parent_size == *start)) {
            break;
        }
        current = *parent;
        // From here on the walk is the parent's own (its size is the same start
        // text), so a parent already worked out gives the answer.
        if (const SlotMemo& known = buffers_.slots[current.index]; known.font_known) {
            memo.font = known.font;
            memo.font_known = true;
            return known.font;
        }
    }
    if (!decided) result = dimension(current, "font-size", 16, 16);
    memo.font = result;
    memo.font_known = true;
    return result;
}

std::optional<float> Engine::vertical_size(dom::NodeId id, PropertyName property, float em) {
    return vertical_length(id, value(id, property), em);
}

std::optional<float> Engine::vertical_length(dom::NodeId id,
                                             const std::optional<std::string_view>& v, float em) {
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
    // OPTIMIZATION: the parent's em only matters for em lengths; its font walk is
    // skipped otherwise.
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
