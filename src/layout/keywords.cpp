// Parsing the keyword properties layout acts on. Computed values arrive in the
// case the style gave them; keywords match exactly, as the layouts always have.
#include "layout/keywords.h"

namespace tavnor::layout {

// Takes a plain string view, unlike the other parsers, so the caller settles what an absent
// display means before calling. The match is exact: "None" or "inline-grid" gives Block.
Display display_keyword(std::string_view value) {
    if (value == "none") return Display::None;
    if (value == "inline") return Display::Inline;
    if (value == "inline-block") return Display::InlineBlock;
    if (value == "flex") return Display::Flex;
    if (value == "inline-flex") return Display::InlineFlex;
    if (value == "grid") return Display::Grid;
    return Display::Block;
}

// "sticky" falls through to Static, so is_out_of_flow() is false for it and the box keeps its
// place in the flow.
Position position_keyword(const std::optional<std::string_view>& value) {
    if (!value) return Position::Static;
    if (*value == "relative") return Position::Relative;
    if (*value == "absolute") return Position::Absolute;
    if (*value == "fixed") return Position::Fixed;
    return Position::Static;
}

Overflow overflow_keyword(const std::optional<std::string_view>& value) {
    if (!value) return Overflow::Visible;
    if (*value == "hidden") return Overflow::Hidden;
    if (*value == "scroll") return Overflow::Scroll;
    if (*value == "auto") return Overflow::Auto;
    return Overflow::Visible;
}

// "break-spaces" ends as Normal, so its spaces collapse and its lines wrap.
WhiteSpace white_space_keyword(const std::optional<std::string_view>& value) {
    if (!value) return WhiteSpace::Normal;
    if (*value == "nowrap") return WhiteSpace::NoWrap;
    if (*value == "pre") return WhiteSpace::Pre;
    if (*value == "pre-wrap") return WhiteSpace::PreWrap;
    return WhiteSpace::Normal;
}

BoxSizing box_sizing_keyword(const std::optional<std::string_view>& value) {
    return value && *value == "border-box" ? BoxSizing::BorderBox : BoxSizing::ContentBox;
}

// No text direction is consulted: "right" is the same as "end", and "left" the same as "start".
TextAlign text_align_keyword(const std::optional<std::string_view>& value) {
    if (!value) return TextAlign::Start;
    if (*value == "end" || *value == "right") return TextAlign::End;
    if (*value == "center") return TextAlign::Center;
    return TextAlign::Start;
}

FlexDirection flex_direction_keyword(const std::optional<std::string_view>& value) {
    return value && *value == "column" ? FlexDirection::Column : FlexDirection::Row;
}

// The fallback matters to Engine::min_inline, which adds up a flex row's children under NoWrap but
// takes the widest otherwise: children of 30 and 50 need 80 with NoWrap and 50 with Wrap, before
// the available width caps them.
FlexWrap flex_wrap_keyword(const std::optional<std::string_view>& value) {
    if (!value) return FlexWrap::NoWrap;
    if (*value == "wrap") return FlexWrap::Wrap;
    if (*value == "wrap-reverse") return FlexWrap::WrapReverse;
    return FlexWrap::NoWrap;
}

// "normal" and "stretch" reach the last return and pack the line at its start.
Justify justify_keyword(const std::optional<std::string_view>& value) {
    if (!value) return Justify::Start;
    if (*value == "end" || *value == "flex-end") return Justify::End;
    if (*value == "center") return Justify::Center;
    if (*value == "space-between") return Justify::SpaceBetween;
    if (*value == "space-around") return Justify::SpaceAround;
    if (*value == "space-evenly") return Justify::SpaceEvenly;
    return Justify::Start;
}

// "stretch" and "baseline" become Start. In grid() only Center moves a child: one 20 high in a
// cross size of 50 goes down by 15.
CrossAlign cross_align_keyword(const std::optional<std::string_view>& value) {
    if (!value) return CrossAlign::Start;
    if (*value == "end" || *value == "flex-end") return CrossAlign::End;
    if (*value == "center") return CrossAlign::Center;
    return CrossAlign::Start;
}

}  // namespace tavnor::layout
