// The integer blend of glyph coverage into premultiplied RGBA pixels, and the
// pixel range a clip admits (a pixel belongs to a clip when its centre does).
// Internal to the render package.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/color.h"
#include "render/rect.h"

namespace tavnor::render {

// Pixels px0 <= px < px1, py0 <= py < py1 whose centres lie in the clip (left and
// top edges inclusive, right and bottom exclusive), limited to the frame.
struct PixelBounds {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

inline PixelBounds pixels_in_clip(const Rect& clip, std::uint32_t width, std::uint32_t height) {
    const auto first = [](float edge) {
        return static_cast<std::int64_t>(std::ceil(double{edge} - 0.5));
    };
    PixelBounds b;
    b.x0 = std::max<std::int64_t>(first(clip.x), 0);
    b.y0 = std::max<std::int64_t>(first(clip.y), 0);
    b.x1 = std::min<std::int64_t>(first(clip.x + clip.width), width);
    b.y1 = std::min<std::int64_t>(first(clip.y + clip.height), height);
    return b;
}

// The alpha that coverage c (0..255) of a colour with alpha a contributes:
// a * c / 255 rounded down, in integers.
inline std::uint32_t coverage_alpha(std::uint8_t a, std::uint32_t c) {
    return (std::uint32_t{a} * c * 32897u) >> 23;
}

// Blends a straight-alpha colour at that alpha into one premultiplied pixel: each
// channel moves towards the colour by alpha / 255, with rounding.
inline void blend_alpha(std::uint8_t* pixel, const Color& color, std::uint32_t alpha) {
    if (alpha == 0) return;  // the formula leaves the pixel as it was
    if (alpha == 255) {      // and this is what it gives at full alpha
        pixel[0] = color.r, pixel[1] = color.g, pixel[2] = color.b, pixel[3] = 255;
        return;
    }
    const std::uint32_t rest = 255 - alpha;
    pixel[0] = static_cast<std::uint8_t>((alpha * color.r + rest * pixel[0] + 127) / 255);
    pixel[1] = static_cast<std::uint8_t>((alpha * color.g + rest * pixel[1] + 127) / 255);
    pixel[2] = static_cast<std::uint8_t>((alpha * color.b + rest * pixel[2] + 127) / 255);
    pixel[3] = static_cast<std::uint8_t>(alpha + (rest * pixel[3] + 127) / 255);
}

inline void blend_coverage(std::uint8_t* pixel, const Color& color, std::uint32_t c) {
    blend_alpha(pixel, color, coverage_alpha(color.a, c));
}

}  // namespace tavnor::render
