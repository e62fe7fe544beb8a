// A rectangle of premultiplied RGBA pixels: the rasteriser's result, and the
// layout of every pixmap the program exchanges (decoded images, icons, the
// backdrop). Used by the shell for the window and for PNG output.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "render/error.h"

namespace tavnor::render {

// Frame size limits: each side 1..8192 and at most 4096 x 4096 pixels in all.
inline constexpr std::uint32_t max_frame_side = 8192;
inline constexpr std::uint64_t max_frame_pixels = 16'777'216;

// True when a frame of this size may be created.
bool frame_size_allowed(std::uint32_t width, std::uint32_t height);

struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Rows top to bottom, no gap between rows (stride = width * 4); each pixel is
    // R, G, B, A with premultiplied alpha (every colour byte <= its alpha byte).
    std::vector<std::uint8_t> pixels;

    // A fully transparent frame; Dimensions when the size is out of range or the
    // pixels cannot be allocated.
    static std::expected<Frame, Error> create(std::uint32_t width, std::uint32_t height);

    // Decodes a PNG file held in memory into a frame (premultiplied). Dimensions
    // when the image is larger than a frame may be, Io with the decoder's message
    // when the data is not a readable PNG.
    static std::expected<Frame, Error> from_png(std::span<const std::uint8_t> png);

    // One 0RGB word per pixel, (R << 16) | (G << 8) | B, alpha dropped; empty when
    // the pixel buffer is shorter than one pixel.
    std::vector<std::uint32_t> window_pixels() const;

    // Writes the frame as an 8-bit RGBA PNG with straight alpha. The file is only
    // opened once the whole PNG is encoded in memory; failures are Io errors.
    std::expected<void, Error> save_png(const std::filesystem::path& path) const;

    // The pixel at (x, y) as stored; the caller keeps x and y inside the frame.
    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

}  // namespace tavnor::render
