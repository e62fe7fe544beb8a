// Frame::from_png: PNG files held in memory (the program's own artwork) decoded
// into premultiplied frames. The size is checked before any pixel is allocated.
#include <png.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "render/frame.h"
#include "render/png_plain_read.h"

namespace tavnor::render {

namespace {

std::uint32_t big_endian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A PNG's size from its header chunk, which must come first, before the decoder
// sees the data: an image too large for a frame is refused without reading on.
bool header_size_allowed(std::span<const std::uint8_t> data) {
    constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr std::uint8_t header_type[] = {'I', 'H', 'D', 'R'};
    if (data.size() < 24 || !std::equal(std::begin(signature), std::end(signature), data.begin()) ||
        !std::equal(std::begin(header_type), std::end(header_type), data.begin() + 12)) {
        return true;  // not a PNG header: the decoder reports what is wrong
    }
    return frame_size_allowed(big_endian32(data.data() + 16), big_endian32(data.data() + 20));
}

}  // namespace

std::expected<Frame, Error> Frame::from_png(std::span<const std::uint8_t> data) {
    if (!header_size_allowed(data)) return std::unexpected(ErrorKind::Dimensions);
    if (auto plain = decode_plain_png(data)) return std::move(*plain);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        return std::unexpected(Error::io(std::string("other: ") + image.message));
    }
    if (!frame_size_allowed(image.width, image.height)) {
        png_image_free(&image);
        return std::unexpected(ErrorKind::Dimensions);
    }
    image.format = PNG_FORMAT_RGBA;
    auto frame = Frame::create(image.width, image.height);
    if (!frame) {
        png_image_free(&image);
        return std::unexpected(frame.error());
    }
    if (!png_image_finish_read(&image, nullptr, frame->pixels.data(), 0, nullptr)) {
        return std::unexpected(Error::io(std::string("other: ") + image.message));
    }
    // The decoder gives straight alpha; frames hold premultiplied colour.
    for (std::size_t i = 0; i < frame->pixels.size(); i += 4) {
        std::uint8_t* p = frame->pixels.data() + i;
        const std::uint32_t a = p[3];
        if (a == 255) continue;
        p[0] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
    }
    return frame;
}

}  // namespace tavnor::render
