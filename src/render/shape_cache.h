// Coverage masks of small rounded rectangles, kept between frames. cairo spends
// most of a small rounded fill setting up its scan converter; pages repeat the
// same buttons and badges, and a redrawn page repeats them all. A mask depends
// only on the shape and its position within a pixel, so one mask serves every
// whole-pixel position. Internal to the render package.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <cstdint>
#include <unordered_map>

#include "render/rect.h"

namespace tavnor::render {

class ShapeCache {
  public:
    ShapeCache() = default;
    ~ShapeCache();
    ShapeCache(const ShapeCache&) = delete;
    ShapeCache& operator=(const ShapeCache&) = delete;

    // Whether rect is small enough to be drawn through a cached mask.
    static bool suits(const Rect& rect);

    // The A8 coverage of the rounded rect (r already effective), drawn by cairo,
    // to be placed at the whole pixel (floor(rect.x), floor(rect.y)); nullptr when
    // cairo fails. The image belongs to the cache and lives until the next call.
    pixman_image_t* coverage(const Rect& rect, float r);

  private:
    struct Key {
        float width, height, radius, fraction_x, fraction_y;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    void clear();

    // cairo draws into the surface; pixman composites from the same bytes.
    struct Mask {
        cairo_surface_t* surface = nullptr;
        pixman_image_t* image = nullptr;
    };
    std::unordered_map<Key, Mask, KeyHash> masks_;
    std::size_t bytes_ = 0;
};

}  // namespace tavnor::render
