#include "render/shape_cache.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "render/rounded_outline.h"

namespace tavnor::render {

namespace {
// Shapes up to this many pixels, and this long a side, go through a mask; larger
// ones cost mostly their pixels, not cairo's set-up, and are filled directly, where
// cairo cuts them to the frame. (A mask is never cut: a thin shape a million
// pixels long would make a megabyte mask.)
constexpr double max_cached_shape_pixels = 64 * 1024;
constexpr float max_cached_shape_side = 1024;
// Masks kept at most, in bytes and in number; past either the cache starts over.
constexpr std::size_t max_cached_mask_bytes = 8 * 1024 * 1024;
constexpr std::size_t max_cached_masks = 4096;
}  // namespace

ShapeCache::~ShapeCache() {
    clear();
}

void ShapeCache::clear() {
    for (auto& [key, mask] : masks_) {
        pixman_image_unref(mask.image);
        cairo_surface_destroy(mask.surface);
    }
    masks_.clear();
    bytes_ = 0;
}

bool ShapeCache::suits(const Rect& rect) {
    return rect.width <= max_cached_shape_side && rect.height <= max_cached_shape_side &&
           double{rect.width} * rect.height <= max_cached_shape_pixels;
}

std::size_t ShapeCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = 0;
    for (float v : {k.width, k.height, k.radius, k.fraction_x, k.fraction_y}) {
        h = (h ^ std::bit_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    }
    return h;
}

pixman_image_t* ShapeCache::coverage(const Rect& rect, float r) {
    const double origin_x = std::floor(double{rect.x}), origin_y = std::floor(double{rect.y});
    const Key key{rect.width, rect.height, r, static_cast<float>(rect.x - origin_x),
                  static_cast<float>(rect.y - origin_y)};
    if (auto it = masks_.find(key); it != masks_.end()) return it->second.image;

    const int width = std::max(1, static_cast<int>(std::ceil(key.fraction_x + double{rect.width})));
    const int height =
        std::max(1, static_cast<int>(std::ceil(key.fraction_y + double{rect.height})));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    rounded_outline(cr, rect, r, origin_x, origin_y);
    cairo_fill(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    pixman_image_t* image =
        drawn ? pixman_image_create_bits(
                    PIXMAN_a8, width, height,
                    reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)), stride)
              : nullptr;
    if (!image) {
        cairo_surface_destroy(surface);
        return nullptr;
    }

    const std::size_t size = static_cast<std::size_t>(stride) * height;
    if (bytes_ + size > max_cached_mask_bytes || masks_.size() >= max_cached_masks) clear();
    masks_.emplace(key, Mask{surface, image});
    bytes_ += size;
    return image;
}

}  // namespace tavnor::render
