// FlexGridFacts: the flex and grid properties of one style block, with their keywords
// parsed (keywords.h). OPTIMIZATION: read once per block in a pass instead of once
// per element: none of them has a slot of its own in a
// computed style, so each read is a search by name. Used by the flex row and grid
// layouts through Engine::flex_grid_facts. Internal to the layout package.
#pragma once

#include <optional>
#include <string_view>

#include "layout/box_facts.h"
#include "layout/keywords.h"

namespace tavnor::layout {

struct FlexGridFacts {
    // As a flex item.
    BlockLength flex_grow;
    // The grow factor `flex` gives ("auto" is 1, else its first token as a number).
    std::optional<float> flex_shorthand_grow;
    BlockLength flex_basis;
    BlockLength flex_shorthand_basis;  // the third token of `flex`
    // As a container.
    Justify justify = Justify::Start;
    CrossAlign align = CrossAlign::Start;
    std::optional<std::string_view> grid_template_columns;
    BlockLength row_gap;
    FlexDirection direction = FlexDirection::Row;
    FlexWrap wrap = FlexWrap::NoWrap;
};

}  // namespace tavnor::layout
