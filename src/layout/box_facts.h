// BoxFacts: what the per-element procedure takes from an element's style block
// alone: its skipping rules, the keywords it is laid out by (keywords.h), its
// background colour, and its lengths parsed ahead wherever their text reads no
// context. OPTIMIZATION: elements that compute alike share a block, so a pass
// works these out once per block instead of once per element. Internal to the layout package.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "layout/keywords.h"
#include "layout/values.h"
#include "render/color.h"

namespace tavnor::layout {

// Whether a length's text resolves alike in every context: only the units em, vw,
// the vh family and % read the context, and each of them has one of these bytes.
inline bool context_free(const std::optional<std::string_view>& text) {
    return !text || text->find_first_of("%mv") == std::string_view::npos;
}

// One length property of a block: its text, and its value when no context is read.
struct BlockLength {
    std::optional<std::string_view> text;
    std::optional<float> parsed;  // meaningful only when context_free
    bool context_free = true;

    static BlockLength of(const std::optional<std::string_view>& text) {
        BlockLength out{text, std::nullopt, layout::context_free(text)};
        if (text && out.context_free) out.parsed = length(*text, LengthContext{});
        return out;
    }
    // length() of the text in this context: the same answer as parsing it here.
    std::optional<float> in(const LengthContext& context) const {
        if (context_free) return parsed;
        return length(*text, context);
    }
};

// A four-side shorthand and its side properties as one block holds them.
struct BlockEdges {
    std::optional<std::string_view> shorthand;
    std::array<std::optional<std::string_view>, 4> sides;  // top, right, bottom, left
    std::optional<Edges> parsed;                           // when no value reads the context
};

struct BoxFacts {
    std::optional<Display> display;  // the computed one, when there is one
    bool hidden = false;             // by a transparent opacity or visibility
    Position position = Position::Static;
    BoxSizing box_sizing = BoxSizing::ContentBox;
    Overflow overflow = Overflow::Visible;
    WhiteSpace white_space = WhiteSpace::Normal;
    TextAlign text_align = TextAlign::Start;
    bool centred = false;  // by auto margins
    // The computed display, else the default of the element's name. The default is
    // worked out only when there is no computed one.
    Display display_or_default(std::string_view element_name) const {
        return display ? *display : default_display_keyword(element_name);
    }
    render::Color background{0, 0, 0, 0};
    BlockEdges margin;
    BlockEdges padding;
    BlockLength border_width, width, min_width, max_width, border_radius, gap;
    BlockLength height, min_height, left, top;
};

}  // namespace tavnor::layout
