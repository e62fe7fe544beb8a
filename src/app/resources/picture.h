// Decoding the bytes of an img resource into a pixmap that layout sizes and the
// rasteriser draws: PNG, JPEG, GIF (first frame), WebP and a self-contained subset of
// SVG, every path bounded in dimensions, memory and pixels. Used by the image phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "render/frame.h"

namespace tavnor::app::resources {

// A decoded picture: premultiplied RGBA in the frame layout, shared without copying
// by the page's image map, its cache by address and the Image commands.
using Pixmap = std::shared_ptr<const render::Frame>;

// Raster limits.
inline constexpr std::uint32_t max_raster_side = 4096;
inline constexpr std::size_t max_decoded_bytes = 64 * 1024 * 1024;
// What the first decoder, which only reads the header, may allocate.
inline constexpr std::size_t header_allocation_ceiling = 512 * 1024 * 1024;
// SVG limits.
inline constexpr std::size_t max_svg_bytes = 262'144;
inline constexpr std::uint32_t max_svg_side = 2048;
inline constexpr std::size_t max_svg_nodes = 4096;
inline constexpr std::size_t max_svg_ancestors = 63;

// The picture held in `bytes`, at most `pixel_budget` pixels; null when the bytes are
// not a picture that is shown (the reason is not reported).
Pixmap picture(std::span<const std::uint8_t> bytes, std::uint64_t pixel_budget);

}  // namespace tavnor::app::resources
