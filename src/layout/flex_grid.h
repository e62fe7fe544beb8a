// Flex rows and grids: the two content layouts that place a container's children side
// by side with forced widths, then align them on the cross axis by moving what each
// child emitted. Called by the per-element procedure (engine.cpp). Internal to the
// layout package.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string_view>

#include "dom/document.h"
#include "layout/engine.h"
#include "layout/error.h"

namespace tavnor::layout {

// A grid never has more columns than this, whatever its template says.
inline constexpr int max_grid_columns = 64;

// Whether a container of this display lays its children out as a flex row: flex and
// inline-flex in any direction but column (a column flex container stacks its
// children in the normal flow).
bool is_flex_row(Engine& engine, dom::NodeId container, Display display);

// Lays out the flow children of a flex row; returns the content height.
std::expected<float, Error> flex_row(Engine& engine, const Container& container,
                                     std::span<const dom::NodeId> flow, int depth);

// Lays out the flow children of a grid; returns the content height.
std::expected<float, Error> grid(Engine& engine, const Container& container,
                                 std::span<const dom::NodeId> flow, int depth);

// What one child's node() call appended, and its outer height: the cross-axis
// alignment moves exactly those commands and boxes.
struct PlacedChild {
    std::size_t first_command = 0;
    std::size_t first_box = 0;
    std::size_t end_command = 0;
    std::size_t end_box = 0;
    float height = 0;
};

// Moves the commands and boxes of one placed child down by dy (no-op for 0 or a
// value that is not finite).
void move_down(Engine& engine, const PlacedChild& child, float dy);

// The tracks of a grid-template-columns value for a content width and gap: how many
// columns, and each one's width. Widths beyond `count` are unused.
struct GridTracks {
    int count = 1;
    float width[max_grid_columns] = {};
};
GridTracks grid_tracks(std::string_view template_columns, float content_width, float gap);

}  // namespace tavnor::layout
