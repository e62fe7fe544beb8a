// What flex rows and grids share: which containers are flex rows, and moving one
// placed child's output for cross-axis alignment.
#include "layout/flex_grid.h"

#include <cmath>
#include <type_traits>
#include <variant>

namespace tavnor::layout {

bool is_flex_row(std::string_view display, StyleRef style) {
    return (display == "flex" || display == "inline-flex") && !style.is("flex-direction", "column");
}

void move_down(Engine& engine, const PlacedChild& child, float dy) {
    if (dy == 0 || !std::isfinite(dy)) return;
    // Only this child's range: Engine::translate moves everything to the end, which
    // would move the children placed after it too.
    for (std::size_t i = child.first_command; i < child.end_command; ++i) {
        std::visit(
            [&](auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, render::Command::Text>) {
                    c.y += dy;
                } else if constexpr (!std::is_same_v<T, render::Command::PopClip>) {
                    c.rect.y += dy;
                }
            },
            engine.commands[i].op);
    }
    for (std::size_t i = child.first_box; i < child.end_box; ++i) {
        engine.boxes[i].rect.y += dy;
        engine.boxes[i].content.y += dy;
    }
}

}  // namespace tavnor::layout
