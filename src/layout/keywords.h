// The keyword properties layout acts on, as enumerations: each is parsed from its
// computed text once per style block (where BoxFacts and FlexGridFacts are built),
// and the layouts switch on the enumerator instead of comparing text. A value
// layout does not act on parses as the enumerator it is laid out like.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavnor::layout {

// display. Block stands for every value laid out as a block, "block" itself as
// well as list-item, table and any value not listed here.
enum class Display : std::uint8_t { Block, Inline, InlineBlock, Flex, InlineFlex, Grid, None };
Display display_keyword(std::string_view value);

// Whether an element of this display lays its children out side by side on lines
// of the parent's flow (inline, inline-block, inline-flex).
inline bool is_inline_level(Display display) {
    return display == Display::Inline || display == Display::InlineBlock ||
           display == Display::InlineFlex;
}
inline bool is_flex(Display display) {
    return display == Display::Flex || display == Display::InlineFlex;
}

// position. Static stands for every value other than the three listed.
enum class Position : std::uint8_t { Static, Relative, Absolute, Fixed };
Position position_keyword(const std::optional<std::string_view>& value);
// Out of the flow: placed after the content against its containing block.
inline bool is_out_of_flow(Position position) {
    return position == Position::Absolute || position == Position::Fixed;
}

// overflow. Visible stands for every value that does not clip.
enum class Overflow : std::uint8_t { Visible, Hidden, Scroll, Auto };
Overflow overflow_keyword(const std::optional<std::string_view>& value);

// white-space. Normal stands for every value other than the three listed
// (pre-line among them).
enum class WhiteSpace : std::uint8_t { Normal, NoWrap, Pre, PreWrap };
WhiteSpace white_space_keyword(const std::optional<std::string_view>& value);
// Whether white space is kept as written (pre, pre-wrap) instead of collapsed.
inline bool preserves_spaces(WhiteSpace white_space) {
    return white_space == WhiteSpace::Pre || white_space == WhiteSpace::PreWrap;
}
// Whether lines break where the text no longer fits (all but nowrap and pre).
inline bool wraps_lines(WhiteSpace white_space) {
    return white_space != WhiteSpace::NoWrap && white_space != WhiteSpace::Pre;
}

// box-sizing.
enum class BoxSizing : std::uint8_t { ContentBox, BorderBox };
BoxSizing box_sizing_keyword(const std::optional<std::string_view>& value);

// text-align, as where a line's free space goes. Start stands for left, start,
// justify and every other value; End for end and right.
enum class TextAlign : std::uint8_t { Start, Center, End };
TextAlign text_align_keyword(const std::optional<std::string_view>& value);

// flex-direction. Row stands for every value but exactly "column".
// FIXME: row-reverse and column-reverse are laid out as a row.
enum class FlexDirection : std::uint8_t { Row, Column };
FlexDirection flex_direction_keyword(const std::optional<std::string_view>& value);

// flex-wrap.
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
FlexWrap flex_wrap_keyword(const std::optional<std::string_view>& value);

// justify-content of a flex row: where the free space of a line goes.
enum class Justify : std::uint8_t { Start, End, Center, SpaceBetween, SpaceAround, SpaceEvenly };
Justify justify_keyword(const std::optional<std::string_view>& value);

// align-items: where a child sits in its line's cross size.
enum class CrossAlign : std::uint8_t { Start, End, Center };
CrossAlign cross_align_keyword(const std::optional<std::string_view>& value);

}  // namespace tavnor::layout
