// The facts of one style block, read from its representative style.
#include "layout/box_facts.h"

#include "layout/box_style.h"
#include "layout/engine.h"
#include "layout/whitespace.h"

namespace tavnor::layout {

namespace {

// An opacity that hides the element: a plain number (no unit, no percent) <= 0.
bool transparent_opacity(const std::optional<std::string_view>& opacity) {
    if (!opacity || *opacity == "1") return false;  // "1", the initial value, is most common
    // Text that does not parse as a number leaves the element visible. "0" and "-1" hide it, "0.5"
    // does not.
    const std::optional<float> n = parse_number(trim(*opacity));
    return n && *n <= 0;
}

// Centring by auto margins: "margin: X auto ...", "margin: auto", or both side margins auto.
bool centred_by_auto_margins(const BoxStyle& style) {
    // The second token of the shorthand is the right margin, so "0 auto" centres. A shorthand that
    // does not settle it, such as "0", falls through to the two side properties.
    if (const std::optional<std::string_view> margin = style.get(Prop::Margin)) {
        if (*margin == "auto") return true;
        Tokens tokens(*margin);
        tokens.next();
        const std::optional<std::string_view> second = tokens.next();
        if (second && *second == "auto") return true;
    }
    return style.is(Prop::MarginLeft, "auto") && style.is(Prop::MarginRight, "auto");
}

// Gathers the five texts of a margin or padding, and parses them ahead only if none reads the
// context. The sides go in as top, right, bottom, left, the order BlockEdges keeps.
BlockEdges block_edges_of(const BoxStyle& style, Prop shorthand, Prop top, Prop right, Prop bottom,
                          Prop left) {
    BlockEdges out;
    out.shorthand = style.get(shorthand);
    bool free = context_free(out.shorthand);
    const Prop sides[4] = {top, right, bottom, left};
    for (int side = 0; side < 4; ++side) {
        out.sides[side] = style.get(sides[side]);
        free = free && context_free(out.sides[side]);
    }
    // One dependent value is enough to leave parsed empty: "10px" with a left side of "2em" has to
    // wait for the element's own context. Absent values count as free.
    if (free) out.parsed = edges(out.shorthand, out.sides, LengthContext{});
    return out;
}

}  // namespace

// Depends on the style alone, never on the element, so that elements sharing a block can share the
// result. The lengths and edges hold views, not copies, so the style's text must outlive the
// facts.
BoxFacts Engine::work_out_facts(StyleRef computed) {
    const BoxStyle style(computed);
    BoxFacts facts;
    // Stays empty without a computed display, since the default depends on the element's name;
    // display_or_default fills it in later.
    if (const std::optional<std::string_view> display = style.get(Prop::Display)) {
        facts.display = display_keyword(*display);
    }
    // Does not cover display: none, which choose_children tests through display_or_default.
    facts.hidden =
        transparent_opacity(style.get(Prop::Opacity)) || style.is(Prop::Visibility, "hidden");
    facts.position = position_keyword(style.get(Prop::Position));
    facts.box_sizing = box_sizing_keyword(style.get(Prop::BoxSizing));
    facts.overflow = overflow_keyword(style.get(Prop::Overflow));
    // Read by name: neither has a slot of its own in the box style.
    facts.white_space = white_space_keyword(computed.get("white-space"));
    facts.text_align = text_align_keyword(computed.get("text-align"));
    facts.centred = centred_by_auto_margins(style);
    facts.background = background(style.get(Prop::Background), style.get(Prop::BackgroundColor));
    facts.margin = block_edges_of(style, Prop::Margin, Prop::MarginTop, Prop::MarginRight,
                                  Prop::MarginBottom, Prop::MarginLeft);
    facts.padding = block_edges_of(style, Prop::Padding, Prop::PaddingTop, Prop::PaddingRight,
                                   Prop::PaddingBottom, Prop::PaddingLeft);
    // For each of these lengths, "200px" is parsed here once, while "50%" keeps only its text and
    // is parsed by in() with the context of each use. An absent property gives no value in either
    // case.
    facts.border_width = BlockLength::of(style.get(Prop::BorderWidth));
    facts.width = BlockLength::of(style.get(Prop::Width));
    facts.min_width = BlockLength::of(style.get(Prop::MinWidth));
    facts.max_width = BlockLength::of(style.get(Prop::MaxWidth));
    facts.border_radius = BlockLength::of(style.get(Prop::BorderRadius));
    facts.gap = BlockLength::of(style.get(Prop::Gap));
    facts.height = BlockLength::of(style.get(Prop::Height));
    facts.min_height = BlockLength::of(style.get(Prop::MinHeight));
    facts.left = BlockLength::of(style.get(Prop::Left));
    facts.top = BlockLength::of(style.get(Prop::Top));
    return facts;
}

}  // namespace tavnor::layout
