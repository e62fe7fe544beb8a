// The keyword properties as layout reads them: each keyword it acts on, and what the
// values it does not act on are laid out like (exact matches, as computed values
// arrive). Also moving one drawing command.
#include "layout/keywords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "layout/scene.h"
#include "layout/values.h"

namespace tavnor::layout {
namespace {

// Matching is exact and case-sensitive, so "NONE" does not hide an element but makes it a block.
// The same fallback catches inline-grid, which therefore loses its inline placement as well as its
// grid.
TEST(Keywords, DisplayValuesLaidOutAsABlockUnlessListed) {
    const std::pair<std::string_view, Display> cases[] = {
        {"none", Display::None},
        {"inline", Display::Inline},
        {"inline-block", Display::InlineBlock},
        {"flex", Display::Flex},
        {"inline-flex", Display::InlineFlex},
        {"grid", Display::Grid},
        {"block", Display::Block},
        {"list-item", Display::Block},
        {"table", Display::Block},
        {"inline-grid", Display::Block},
        {"NONE", Display::Block},
        {"", Display::Block},
    };
    for (const auto& [text, display] : cases) EXPECT_EQ(display_keyword(text), display) << text;
    // Only the outer side counts here: both values are flex containers inside, but InlineFlex sits
    // in a line and Flex does not.
    EXPECT_TRUE(is_inline_level(Display::InlineFlex));
    EXPECT_FALSE(is_inline_level(Display::Flex));
    // This function takes a tag name, not a CSS value.
    EXPECT_EQ(default_display_keyword("section"), Display::Block);
    EXPECT_EQ(default_display_keyword("template"), Display::None);
    EXPECT_EQ(default_display_keyword("span"), Display::Inline);
}

// A missing value and an unsupported one end in the same place. A new keyword added to one of
// these functions changes how pages that already use it are laid out, so its line here has to
// change too.
TEST(Keywords, AbsentAndUnknownValuesTakeTheInitialBehaviour) {
    const std::optional<std::string_view> absent;
    EXPECT_EQ(position_keyword(absent), Position::Static);
    EXPECT_EQ(position_keyword("sticky"), Position::Static);
    EXPECT_EQ(position_keyword("fixed"), Position::Fixed);
    EXPECT_TRUE(is_out_of_flow(position_keyword("absolute")));
    EXPECT_FALSE(is_out_of_flow(position_keyword("relative")));

    EXPECT_EQ(overflow_keyword(absent), Overflow::Visible);
    EXPECT_EQ(overflow_keyword("clip"), Overflow::Visible);
    EXPECT_EQ(overflow_keyword("auto"), Overflow::Auto);
    EXPECT_EQ(box_sizing_keyword("border-box"), BoxSizing::BorderBox);
    EXPECT_EQ(box_sizing_keyword("padding-box"), BoxSizing::ContentBox);

    // Two spellings share one result: right is the same as end, while justify falls back to Start.
    EXPECT_EQ(text_align_keyword("right"), TextAlign::End);
    EXPECT_EQ(text_align_keyword("end"), TextAlign::End);
    EXPECT_EQ(text_align_keyword("justify"), TextAlign::Start);

    EXPECT_EQ(flex_direction_keyword("column"), FlexDirection::Column);
    // The fallback changes the axis: column-reverse is laid out as a row, not as a column in
    // normal order.
    EXPECT_EQ(flex_direction_keyword("column-reverse"), FlexDirection::Row);
    EXPECT_EQ(flex_wrap_keyword("wrap-reverse"), FlexWrap::WrapReverse);
    EXPECT_EQ(flex_wrap_keyword("nowrap"), FlexWrap::NoWrap);
    EXPECT_EQ(justify_keyword("flex-end"), Justify::End);
    EXPECT_EQ(justify_keyword("stretch"), Justify::Start);
    EXPECT_EQ(cross_align_keyword("center"), CrossAlign::Center);
    EXPECT_EQ(cross_align_keyword("baseline"), CrossAlign::Start);
}

// The two answers vary independently, so neither can be worked out from the other: nowrap
// collapses spaces and does not wrap, pre-wrap keeps them and wraps. By these two answers pre-line
// is the same as normal.
TEST(Keywords, WhiteSpaceDecidesPreservingAndWrappingApart) {
    struct Case {
        std::optional<std::string_view> text;
        bool preserves, wraps;
    };
    const Case cases[] = {
        {std::nullopt, false, true}, {"normal", false, true},  {"nowrap", false, false},
        {"pre", true, false},        {"pre-wrap", true, true}, {"pre-line", false, true},
    };
    for (const Case& c : cases) {
        const WhiteSpace white_space = white_space_keyword(c.text);
        EXPECT_EQ(preserves_spaces(white_space), c.preserves) << c.text.value_or("(absent)");
        EXPECT_EQ(wraps_lines(white_space), c.wraps) << c.text.value_or("(absent)");
    }
}

TEST(MoveCommand, MovesRectanglesAndTextOriginsAndLeavesPopsAlone) {
    render::Command rect{render::Command::Rect{{1, 2, 30, 40}, {}, 0}};
    // Only the origin moves: 1 + 5 = 6 and 2 - 2 = 0, with the size kept.
    move(rect, 5, -2);
    const render::Rect& moved = std::get<render::Command::Rect>(rect.op).rect;
    EXPECT_EQ(moved.x, 6);
    EXPECT_EQ(moved.y, 0);
    EXPECT_EQ(moved.width, 30);
    EXPECT_EQ(moved.height, 40);

    // The x of -0.0f is a probe. In floating point -0.0 + 0.0 is +0.0, so a vertical move written
    // as a full move by (0, dy) would clear the sign bit, and the check below would catch it.
    render::Command text{render::Command::Text{"a", -0.0f, 7, 16, {}}};
    move_vertically(text, 3);
    const render::Command::Text& t = std::get<render::Command::Text>(text.op);
    EXPECT_EQ(t.y, 10);
    EXPECT_TRUE(std::signbit(t.x));  // untouched: not even 0 is added

    // A pop has no coordinates, so moving it must be accepted and must leave the same kind of
    // command.
    render::Command pop{render::Command::PopClip{}};
    move(pop, 5, 5);
    EXPECT_TRUE(std::holds_alternative<render::Command::PopClip>(pop.op));
}

}  // namespace
}  // namespace tavnor::layout
