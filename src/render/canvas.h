// The cairo side of rasterising: filling rounded rectangles and scaled images
// into a frame's pixels in place. Internal to the render package.
//
// cairo's ARGB32 words sit in memory as B, G, R, A on little-endian machines,
// while frames hold R, G, B, A. cairo's compositing treats the red and blue
// channels alike, so it works on frame bytes directly when every colour handed
// to it has red and blue exchanged; images in frame layout are then read with
// the same exchange and nothing needs converting.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <bit>
#include <cstdint>
#include <expected>

#include "render/color.h"
#include "render/error.h"
#include "render/frame.h"
#include "render/rect.h"
#include "render/shape_cache.h"

namespace tavnor::render {

static_assert(std::endian::native == std::endian::little,
              "frames are shared with cairo assuming little-endian ARGB32 words");

class Canvas {
  public:
    // Wraps frame's pixels; Dimensions when cairo cannot. Small rounded shapes are
    // drawn through masks kept in shapes.
    static std::expected<Canvas, Error> over(Frame& frame, ShapeCache& shapes);
    ~Canvas();
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&&) = delete;

    // Fills the rounded rectangle directly (no clip beyond the frame).
    void fill_rounded(const Rect& rect, float radius, const Color& color);
    // Fills the rounded rectangle through an anti-aliased coverage mask of the clip;
    // Dimensions when the mask cannot be allocated.
    std::expected<void, Error> fill_rounded_clipped(const Rect& rect, float radius,
                                                    const Color& color, const Rect& clip,
                                                    const Rect& visible);
    // Fills visible with image scaled onto rect (bilinear, padded edges).
    void draw_image(const Frame& image, const Rect& rect, const Rect& visible);

    // True once cairo has failed (out of memory): nothing more would be drawn.
    bool failed() const;

    // Brackets direct writes to the pixels (glyph blending).
    void begin_direct_access();
    void end_direct_access();

  private:
    Canvas(cairo_surface_t* surface, cairo_t* cr, pixman_image_t* target, ShapeCache& shapes)
        : surface_(surface), cr_(cr), target_(target), shapes_(shapes) {}
    void composite_solid(pixman_image_t* mask, const Color& color, double x, double y);

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    pixman_image_t* target_ = nullptr;  // the same pixels, for pixman
    ShapeCache& shapes_;
};

}  // namespace tavnor::render
