// The outline of a rectangle with rounded corners as a cairo path: quadratic
// corners with their control points at the rectangle's corners. Internal to render.
#pragma once

#include <cairo.h>

#include "render/rect.h"

namespace tavnor::render {

// The radius actually drawn: never more than half the shorter side.
float effective_radius(const Rect& rect, float radius);

// Replaces cr's path with the outline of rect shifted by (-dx, -dy), corners of
// radius r (already effective). Coordinates are formed in double, so that a shift
// by whole pixels moves every point by exactly that much.
void rounded_outline(cairo_t* cr, const Rect& rect, float r, double dx = 0, double dy = 0);

}  // namespace tavnor::render
