/*
 * Creates zero-filled pixel buffers within the size limits and repacks their bytes into words for
 * the window. The size check runs before any allocation, which caps a new buffer at 64 MiB.
 */
#include "render/frame.h"

#include <new>

#include "base/huge_pages.h"

namespace tavnor::render {

bool frame_size_allowed(std::uint32_t width, std::uint32_t height) {
    if (width < 1 || width > max_frame_side) return false;
    if (height < 1 || height > max_frame_side) return false;
    // The side limits alone are not enough: 8192 x 2048 just fits, while 8192 x 2049 is refused
    // here.
    return static_cast<std::uint64_t>(width) * height <= max_frame_pixels;
}

std::expected<Frame, Error> Frame::create(std::uint32_t width, std::uint32_t height) {
    if (!frame_size_allowed(width, height)) return std::unexpected(ErrorKind::Dimensions);
    Frame frame;
    frame.width = width;
    frame.height = height;
    try {
        const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
        // Reserved untouched first, so that the advice comes before the zeroing faults.
        frame.pixels.reserve(bytes);
        base::advise_huge_pages(frame.pixels.data(), bytes);
        // Fits the reserved capacity, so the advised memory is kept, not reallocated.
        frame.pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        return std::unexpected(ErrorKind::Dimensions);
    }
    return frame;
}

std::vector<std::uint32_t> Frame::window_pixels() const {
    if (pixels.size() < 4) return {};
    const std::size_t count = pixels.size() / 4;
    std::vector<std::uint32_t> words(count);
    const std::uint8_t* p = pixels.data();
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        // Bytes 12 34 56 FF (hex) become 0x00123456; colours stay premultiplied, as if over black.
        words[i] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    return words;
}

}  // namespace tavnor::render
