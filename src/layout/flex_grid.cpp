// What flex rows and grids share: which containers are flex rows, and moving one
// placed child's output for cross-axis alignment.
#include "layout/flex_grid.h"

#include <cmath>

namespace tavnor::layout {

bool is_flex_row(Engine& engine, dom::NodeId container, Display display) {
    return is_flex(display) && engine.flex_grid_facts(container).direction != FlexDirection::Column;
}

void move_down(Engine& engine, const PlacedChild& child, float dy) {
    if (dy == 0 || !std::isfinite(dy)) return;
    // Only this child's range: Engine::translate moves everything to the end, which
    // would move the children placed after it too.
    for (std::size_t i = child.first_command; i < child.end_command; ++i) {
        move_vertically(engine.commands[i], dy);
    }
    for (std::size_t i = child.first_box; i < child.end_box; ++i) {
        engine.boxes[i].rect.y += dy;
        engine.boxes[i].content.y += dy;
    }
}

}  // namespace tavnor::layout
