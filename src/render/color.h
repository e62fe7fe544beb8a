// Colours as the layout and the browser chrome hand them to the rasteriser:
// straight (not premultiplied) RGBA, 8 bits per channel.
#pragma once

#include <cstdint>

namespace tavnor::render {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;  // 0 is fully transparent, 255 fully opaque

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace tavnor::render
