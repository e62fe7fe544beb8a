#include "render/rounded_outline.h"

#include <algorithm>

namespace tavnor::render {

namespace {

// cairo has cubic curves only; this is the quadratic from the current point via
// (cx, cy) to (x, y), raised exactly to a cubic.
void quadratic_to(cairo_t* cr, double cx, double cy, double x, double y) {
    double x0 = 0, y0 = 0;
    cairo_get_current_point(cr, &x0, &y0);
    constexpr double k = 2.0 / 3.0;
    cairo_curve_to(cr, x0 + k * (cx - x0), y0 + k * (cy - y0), x + k * (cx - x), y + k * (cy - y),
                   x, y);
}

}  // namespace

float effective_radius(const Rect& rect, float radius) {
    return std::min({radius, rect.width / 2, rect.height / 2});
}

void rounded_outline(cairo_t* cr, const Rect& rect, float r, double dx, double dy) {
    cairo_new_path(cr);
    const double left = rect.x - dx, top = rect.y - dy;
    const double right = left + rect.width, bottom = top + rect.height;
    if (!(r > 0)) {
        cairo_rectangle(cr, left, top, rect.width, rect.height);
        return;
    }
    cairo_move_to(cr, left + r, top);
    cairo_line_to(cr, right - r, top);
    quadratic_to(cr, right, top, right, top + r);
    cairo_line_to(cr, right, bottom - r);
    quadratic_to(cr, right, bottom, right - r, bottom);
    cairo_line_to(cr, left + r, bottom);
    quadratic_to(cr, left, bottom, left, bottom - r);
    cairo_line_to(cr, left, top + r);
    quadratic_to(cr, left, top, left + r, top);
    cairo_close_path(cr);
}

}  // namespace tavnor::render
