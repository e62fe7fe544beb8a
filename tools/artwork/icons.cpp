// The toolbar icon sheet. Every line icon is drawn on a 24-unit grid with a 2-unit
// stroke, round caps and joins, in the same pale lilac as the settings gear, so that
// all toolbar glyphs read as one family at 26 pixels.
#include <cmath>
#include <numbers>

#include "artwork.h"

namespace artwork {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double grid = 24.0;

void ink(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0xde / 255.0, 0xd5 / 255.0, 0xf5 / 255.0);
}

void stroke(cairo_t* cr) {
    ink(cr);
    cairo_stroke(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
}

// Rounded rectangle path on the icon grid.
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// The program's mark: a violet tile holding a pale mountain peak under a small moon,
// the same scene as the start-page backdrop. It is the only filled, coloured icon.
void brand(cairo_t* cr) {
    cairo_pattern_t* tile = cairo_pattern_create_linear(2, 2, 22, 22);
    cairo_pattern_add_color_stop_rgb(tile, 0, 0xb8 / 255.0, 0x9c / 255.0, 0xff / 255.0);
    cairo_pattern_add_color_stop_rgb(tile, 1, 0x5b / 255.0, 0x3f / 255.0, 0xc4 / 255.0);
    rounded(cr, 1.5, 1.5, 21, 21, 6);
    cairo_set_source(cr, tile);
    cairo_fill(cr);
    cairo_pattern_destroy(tile);

    // Back ridge, slightly transparent, then the front peak.
    cairo_move_to(cr, 3.5, 19);
    cairo_line_to(cr, 9.5, 11.5);
    cairo_line_to(cr, 12.5, 14.5);
    cairo_line_to(cr, 15, 12);
    cairo_line_to(cr, 20.5, 19);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_move_to(cr, 6, 19);
    cairo_line_to(cr, 12.5, 9);
    cairo_line_to(cr, 19, 19);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0xf8 / 255.0, 0xf7 / 255.0, 1);
    cairo_fill(cr);
    // The full moon of the backdrop.
    cairo_arc(cr, 17.4, 6.4, 2.1, 0, 2 * pi);
    cairo_fill(cr);
}

void arrow_left(cairo_t* cr) {
    line(cr, 19, 12, 5, 12);
    cairo_move_to(cr, 11.5, 5.5);
    cairo_line_to(cr, 5, 12);
    cairo_line_to(cr, 11.5, 18.5);
    stroke(cr);
}

void arrow_right(cairo_t* cr) {
    line(cr, 5, 12, 19, 12);
    cairo_move_to(cr, 12.5, 5.5);
    cairo_line_to(cr, 19, 12);
    cairo_line_to(cr, 12.5, 18.5);
    stroke(cr);
}

void reload(cairo_t* cr) {
    // Almost a full turn, clockwise from the top, ending in an arrow head.
    cairo_arc(cr, 12, 12, 7.5, -pi / 2 + 0.55, -pi / 2 + 2 * pi - 0.15);
    stroke(cr);
    const double a = -pi / 2 - 0.15;
    const double tx = 12 + 7.5 * std::cos(a), ty = 12 + 7.5 * std::sin(a);
    cairo_move_to(cr, tx - 3.6, ty - 3.4);
    cairo_line_to(cr, tx + 0.6, ty);
    cairo_line_to(cr, tx - 3.4, ty + 3.8);
    stroke(cr);
}

void home(cairo_t* cr) {
    cairo_move_to(cr, 3.5, 11);
    cairo_line_to(cr, 12, 4);
    cairo_line_to(cr, 20.5, 11);
    stroke(cr);
    cairo_move_to(cr, 6, 9.5);
    cairo_line_to(cr, 6, 18.5);
    cairo_curve_to(cr, 6, 19.6, 6.6, 20, 7.5, 20);
    cairo_line_to(cr, 16.5, 20);
    cairo_curve_to(cr, 17.4, 20, 18, 19.6, 18, 18.5);
    cairo_line_to(cr, 18, 9.5);
    stroke(cr);
    cairo_move_to(cr, 10, 20);
    cairo_line_to(cr, 10, 14.5);
    cairo_line_to(cr, 14, 14.5);
    cairo_line_to(cr, 14, 20);
    stroke(cr);
}

void search(cairo_t* cr) {
    cairo_arc(cr, 10.5, 10.5, 6, 0, 2 * pi);
    stroke(cr);
    line(cr, 15, 15, 20, 20);
    stroke(cr);
}

void star(cairo_t* cr) {
    // Five points, inner radius 0.45 of the outer, corners softened by the round join.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? 8.8 : 4.0;
        const double angle = -pi / 2 + i * pi / 5;
        const double x = 12 + radius * std::cos(angle);
        const double y = 12.8 + radius * std::sin(angle);
        if (i == 0) {
            cairo_move_to(cr, x, y);
        } else {
            cairo_line_to(cr, x, y);
        }
    }
    cairo_close_path(cr);
    stroke(cr);
}

void plus(cairo_t* cr) {
    line(cr, 12, 5.5, 12, 18.5);
    line(cr, 5.5, 12, 18.5, 12);
    stroke(cr);
}

void close(cairo_t* cr) {
    line(cr, 7, 7, 17, 17);
    line(cr, 17, 7, 7, 17);
    stroke(cr);
}

void history(cairo_t* cr) {
    // A clock face whose rim is an arrow turning back in time.
    cairo_arc(cr, 12, 12, 8, -pi + 0.35, pi - 0.05);
    stroke(cr);
    cairo_move_to(cr, 2.6, 7.2);
    cairo_line_to(cr, 4.3, 10.8);
    cairo_line_to(cr, 8, 9.4);
    stroke(cr);
    cairo_move_to(cr, 12, 7.5);
    cairo_line_to(cr, 12, 12);
    cairo_line_to(cr, 15, 14);
    stroke(cr);
}

void ribbon(cairo_t* cr) {
    cairo_move_to(cr, 6.5, 5.5);
    cairo_curve_to(cr, 6.5, 4.4, 7.4, 3.5, 8.5, 3.5);
    cairo_line_to(cr, 15.5, 3.5);
    cairo_curve_to(cr, 16.6, 3.5, 17.5, 4.4, 17.5, 5.5);
    cairo_line_to(cr, 17.5, 20.5);
    cairo_line_to(cr, 12, 16.5);
    cairo_line_to(cr, 6.5, 20.5);
    cairo_close_path(cr);
    stroke(cr);
}

void grid_icon(cairo_t* cr) {
    rounded(cr, 4, 4, 6.5, 6.5, 1.6);
    rounded(cr, 13.5, 4, 6.5, 6.5, 1.6);
    rounded(cr, 4, 13.5, 6.5, 6.5, 1.6);
    rounded(cr, 13.5, 13.5, 6.5, 6.5, 1.6);
    stroke(cr);
}

void code(cairo_t* cr) {
    cairo_move_to(cr, 8, 6.5);
    cairo_line_to(cr, 2.8, 12);
    cairo_line_to(cr, 8, 17.5);
    cairo_move_to(cr, 16, 6.5);
    cairo_line_to(cr, 21.2, 12);
    cairo_line_to(cr, 16, 17.5);
    line(cr, 13.6, 5, 10.4, 19);
    stroke(cr);
}

void play(cairo_t* cr) {
    rounded(cr, 2.5, 5, 19, 14, 4);
    stroke(cr);
    cairo_move_to(cr, 10, 9);
    cairo_line_to(cr, 15, 12);
    cairo_line_to(cr, 10, 15);
    cairo_close_path(cr);
    ink(cr);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2);
}

void mail(cairo_t* cr) {
    rounded(cr, 3, 5.5, 18, 13, 2.5);
    stroke(cr);
    cairo_move_to(cr, 3.8, 7.5);
    cairo_line_to(cr, 12, 13);
    cairo_line_to(cr, 20.2, 7.5);
    stroke(cr);
}

void music(cairo_t* cr) {
    cairo_move_to(cr, 9, 17.5);
    cairo_line_to(cr, 9, 5.5);
    cairo_line_to(cr, 19, 3.5);
    cairo_line_to(cr, 19, 15.5);
    stroke(cr);
    cairo_arc(cr, 6.5, 17.5, 2.5, 0, 2 * pi);
    stroke(cr);
    cairo_arc(cr, 16.5, 15.5, 2.5, 0, 2 * pi);
    stroke(cr);
}

void globe(cairo_t* cr) {
    cairo_arc(cr, 12, 12, 8.5, 0, 2 * pi);
    stroke(cr);
    // The meridian as an ellipse: a circle drawn under a horizontal squeeze.
    cairo_save(cr);
    cairo_translate(cr, 12, 12);
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, 8.5, 0, 2 * pi);
    cairo_restore(cr);
    stroke(cr);
    line(cr, 3.5, 12, 20.5, 12);
    stroke(cr);
}

void go_arrow(cairo_t* cr) {
    line(cr, 4, 12, 19.5, 12);
    cairo_move_to(cr, 13.5, 6);
    cairo_line_to(cr, 19.5, 12);
    cairo_line_to(cr, 13.5, 18);
    stroke(cr);
}

using Painter = void (*)(cairo_t*);

// Sheet order, fixed: the program cuts icons by position.
constexpr Painter painters[icon_count] = {
    brand,   arrow_left, arrow_right, reload, home, search, star,  plus,  close,
    history, ribbon,     grid_icon,   code,   play, mail,   music, globe, go_arrow,
};

}  // namespace

void draw_icon_sheet(cairo_t* cr) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int i = 0; i < icon_count; ++i) {
        cairo_save(cr);
        cairo_rectangle(cr, i * icon_cell, 0, icon_cell, icon_cell);
        cairo_clip(cr);
        cairo_translate(cr, i * icon_cell, 0);
        cairo_scale(cr, icon_cell / grid, icon_cell / grid);
        cairo_set_line_width(cr, 2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        painters[i](cr);
        cairo_restore(cr);
    }
}

}  // namespace artwork
