#include "render/canvas.h"

#include <algorithm>
#include <cmath>

#include "render/rounded_outline.h"

namespace tavnor::render {

namespace {

// The colour as cairo must see it on frame bytes: red and blue exchanged.
void set_source(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.b / 255.0, c.g / 255.0, c.r / 255.0, c.a / 255.0);
}

// The colour as pixman's solid fill takes it: premultiplied 16-bit channels,
// rounded as cairo rounds its source colours, red and blue exchanged.
pixman_color_t pixman_color(const Color& c) {
    const double alpha = c.a / 255.0;
    const auto to_short = [](double v) { return static_cast<std::uint16_t>(v * 65535.0 + 0.5); };
    return {to_short(c.b / 255.0 * alpha), to_short(c.g / 255.0 * alpha),
            to_short(c.r / 255.0 * alpha), to_short(alpha)};
}

}  // namespace

// OPTIMIZATION: cairo's own compositing of a solid colour through a mask costs more in set-up
// than in pixels for small shapes; pixman, which cairo composites with, does the
// same arithmetic directly.
void Canvas::composite_solid(pixman_image_t* mask, const Color& color, double x, double y) {
    const int width = pixman_image_get_width(mask), height = pixman_image_get_height(mask);
    const pixman_color_t solid_color = pixman_color(color);
    pixman_image_t* solid = pixman_image_create_solid_fill(&solid_color);
    if (!solid) return;
    cairo_surface_flush(surface_);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, mask, target_, 0, 0, 0, 0, static_cast<int>(x),
                             static_cast<int>(y), width, height);
    cairo_surface_mark_dirty(surface_);
    pixman_image_unref(solid);
}

std::expected<Canvas, Error> Canvas::over(Frame& frame, ShapeCache& shapes) {
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        frame.pixels.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(frame.width),
        static_cast<int>(frame.height), static_cast<int>(frame.width * 4));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::unexpected(ErrorKind::Dimensions);
    }
    pixman_image_t* target = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, static_cast<int>(frame.width), static_cast<int>(frame.height),
        reinterpret_cast<std::uint32_t*>(frame.pixels.data()), static_cast<int>(frame.width * 4));
    if (!target) {
        cairo_surface_destroy(surface);
        return std::unexpected(ErrorKind::Dimensions);
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        pixman_image_unref(target);
        return std::unexpected(ErrorKind::Dimensions);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    return Canvas(surface, cr, target, shapes);
}

Canvas::Canvas(Canvas&& other) noexcept
    : surface_(other.surface_), cr_(other.cr_), target_(other.target_), shapes_(other.shapes_) {
    other.target_ = nullptr;
    other.surface_ = nullptr;
    other.cr_ = nullptr;
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (target_) pixman_image_unref(target_);
    if (surface_) {
        cairo_surface_flush(surface_);
        cairo_surface_destroy(surface_);
    }
}

bool Canvas::failed() const {
    return cairo_status(cr_) != CAIRO_STATUS_SUCCESS;
}

void Canvas::fill_rounded(const Rect& rect, float radius, const Color& color) {
    const float r = effective_radius(rect, radius);
    if (r > 0 && ShapeCache::suits(rect)) {
        if (pixman_image_t* mask = shapes_.coverage(rect, r)) {
            composite_solid(mask, color, std::floor(double{rect.x}), std::floor(double{rect.y}));
            return;
        }
    }
    set_source(cr_, color);
    rounded_outline(cr_, rect, r);
    cairo_fill(cr_);
}

std::expected<void, Error> Canvas::fill_rounded_clipped(const Rect& rect, float radius,
                                                        const Color& color, const Rect& clip,
                                                        const Rect& visible) {
    // Outside the visible part's pixels the clip's coverage times the outline's is
    // zero, so the mask only needs to span those pixels.
    const int width = cairo_image_surface_get_width(surface_);
    const int height = cairo_image_surface_get_height(surface_);
    const int x0 = std::clamp(static_cast<int>(std::floor(visible.x)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(visible.y)), 0, height);
    const int x1 =
        std::clamp(static_cast<int>(std::ceil(double{visible.x} + visible.width)), 0, width);
    const int y1 =
        std::clamp(static_cast<int>(std::ceil(double{visible.y} + visible.height)), 0, height);
    if (x0 >= x1 || y0 >= y1) return {};

    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return std::unexpected(ErrorKind::Dimensions);
    }
    cairo_t* mask_cr = cairo_create(mask);
    cairo_rectangle(mask_cr, double{clip.x} - x0, double{clip.y} - y0, clip.width, clip.height);
    cairo_fill(mask_cr);
    // IN keeps the clip's coverage only where the outline covers, scaled by it.
    cairo_set_operator(mask_cr, CAIRO_OPERATOR_IN);
    rounded_outline(mask_cr, rect, effective_radius(rect, radius), x0, y0);
    cairo_fill(mask_cr);
    const bool mask_ok = cairo_status(mask_cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(mask_cr);
    if (!mask_ok) {
        cairo_surface_destroy(mask);
        return std::unexpected(ErrorKind::Dimensions);
    }

    set_source(cr_, color);
    cairo_mask_surface(cr_, mask, x0, y0);
    cairo_surface_destroy(mask);
    return {};
}

void Canvas::draw_image(const Frame& image, const Rect& rect, const Rect& visible) {
    // Slivers thinner than cairo's fixed-point resolution cover nothing, and their
    // scale could not be inverted.
    constexpr float min_extent = 1.0f / 256;
    if (rect.width < min_extent || rect.height < min_extent || visible.width < min_extent ||
        visible.height < min_extent) {
        return;
    }
    if (image.width == 0 || image.height == 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        return;
    }
    // cairo only reads a source surface; it never writes through this pointer.
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(image.pixels.data()), CAIRO_FORMAT_ARGB32,
        static_cast<int>(image.width), static_cast<int>(image.height),
        static_cast<int>(image.width * 4));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The pattern matrix maps frame space to image space: the inverse of
    // translate(rect.x, rect.y) after scale(rect / image).
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, image.width / double{rect.width},
                            image.height / double{rect.height});
    cairo_matrix_translate(&matrix, -double{rect.x}, -double{rect.y});
    cairo_pattern_set_matrix(pattern, &matrix);

    if (cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS) {
        cairo_new_path(cr_);
        cairo_rectangle(cr_, visible.x, visible.y, visible.width, visible.height);
        cairo_set_source(cr_, pattern);
        cairo_fill(cr_);
        cairo_set_source_rgba(cr_, 0, 0, 0, 0);  // let go of the image before it is destroyed
    }
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(source);
}

void Canvas::begin_direct_access() {
    cairo_surface_flush(surface_);
}
void Canvas::end_direct_access() {
    cairo_surface_mark_dirty(surface_);
}

}  // namespace tavnor::render
