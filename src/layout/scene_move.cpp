// Moving drawing commands, for relative offsets and cross-axis alignment in layout and
// for scrolling in the page frame.
#include <type_traits>
#include <variant>

#include "layout/scene.h"

namespace tavnor::layout {

namespace {

template <bool horizontal>
void shift(render::Command& command, float dx, float dy) {
    std::visit(
        [&](auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, render::Command::Text>) {
                if constexpr (horizontal) c.x += dx;
                c.y += dy;
            } else if constexpr (!std::is_same_v<T, render::Command::PopClip>) {
                if constexpr (horizontal) c.rect.x += dx;
                c.rect.y += dy;
            }
        },
        command.op);
}

}  // namespace

void move(render::Command& command, float dx, float dy) {
    shift<true>(command, dx, dy);
}

void move_vertically(render::Command& command, float dy) {
    shift<false>(command, 0, dy);
}

}  // namespace tavnor::layout
