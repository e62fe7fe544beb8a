// The two pictures the browser carries as data: the toolbar icon sheet and the
// start-page backdrop. Drawn here once; the PNG files are committed under assets/.
#pragma once

#include <cairo.h>

namespace artwork {

// Sheet of 18 icons, 64 × 64 each, left to right, on a transparent ground.
constexpr int icon_cell = 64;
constexpr int icon_count = 18;

// Draws the whole sheet (icon_cell * icon_count wide, icon_cell high).
void draw_icon_sheet(cairo_t* cr);

constexpr int backdrop_width = 1600;
constexpr int backdrop_height = 960;

// Night mountains under a moon, filling backdrop_width × backdrop_height.
void draw_backdrop(cairo_t* cr);

}  // namespace artwork
