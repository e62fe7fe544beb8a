// picture(): the format from the signature, then the two-pass raster decode or the SVG
// path. The first pass reads only the header, so that a lying or oversized header is
// refused before anything of its stated size is allocated.
#include "app/resources/picture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources {

namespace formats {

namespace {

bool starts_with(Bytes bytes, std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           std::memcmp(bytes.data() + at, signature.data(), signature.size()) == 0;
}

}  // namespace

Format sniff(Bytes bytes) {
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv)) return Format::Png;
    if (starts_with(bytes, "\xff\xd8\xff"sv)) return Format::Jpeg;
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv)) return Format::Gif;
    if (starts_with(bytes, "RIFF"sv) && starts_with(bytes, "WEBP"sv, 8)) return Format::Webp;
    // Formats we know but do not decode: BMP, TIFF (both byte orders), ICO and CUR,
    // JPEG 2000, JPEG XL and the ISO media family (AVIF, HEIF).
    if (starts_with(bytes, "BM"sv) || starts_with(bytes, "II*\0"sv) ||
        starts_with(bytes, "MM\0*"sv) || starts_with(bytes, "\0\0\1\0"sv) ||
        starts_with(bytes, "\0\0\2\0"sv) || starts_with(bytes, "\0\0\0\x0cjP  "sv) ||
        starts_with(bytes, "\xff\x0a"sv) || starts_with(bytes, "\0\0\0\x0cJXL "sv) ||
        starts_with(bytes, "ftyp"sv, 4)) {
        return Format::NoDecoder;
    }
    return Format::Unrecognised;
}

void premultiply(Output pixels) {
    // Most pictures are opaque, and one pass that only reads the alpha bytes (which
    // the compiler vectorises) is cheaper than the per-pixel test below.
    std::uint8_t all = 255;
    for (std::size_t i = 3; i < pixels.size(); i += 4) all &= pixels[i];
    if (all == 255) return;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        pixels[i] = static_cast<std::uint8_t>((pixels[i] * a + 127) / 255);
        pixels[i + 1] = static_cast<std::uint8_t>((pixels[i + 1] * a + 127) / 255);
        pixels[i + 2] = static_cast<std::uint8_t>((pixels[i + 2] * a + 127) / 255);
    }
}

}  // namespace formats

namespace {

using formats::Bytes;
using formats::Size;

Pixmap raster(Bytes bytes, std::uint64_t pixel_budget, std::optional<Size> (*read_size)(Bytes),
              bool (*decode)(Bytes, Size, formats::Output)) {
    const std::optional<Size> size = read_size(bytes);
    if (!size || size->width == 0 || size->height == 0) return nullptr;
    if (size->width > max_raster_side || size->height > max_raster_side) return nullptr;
    const std::uint64_t pixels = std::uint64_t{size->width} * size->height;
    if (pixels > pixel_budget || pixels * 4 > max_decoded_bytes) return nullptr;

    render::Frame frame;
    frame.width = size->width;
    frame.height = size->height;
    frame.pixels.assign(static_cast<std::size_t>(pixels) * 4, 0);
    if (!decode(bytes, *size, frame.pixels)) return nullptr;
    formats::premultiply(frame.pixels);
    return std::make_shared<const render::Frame>(std::move(frame));
}

}  // namespace

Pixmap picture(std::span<const std::uint8_t> bytes, std::uint64_t pixel_budget) {
    try {
        switch (formats::sniff(bytes)) {
            case formats::Format::Png:
                return raster(bytes, pixel_budget, formats::png_size, formats::png_decode);
            case formats::Format::Jpeg:
                return raster(bytes, pixel_budget, formats::jpeg_size, formats::jpeg_decode);
            case formats::Format::Gif:
                return raster(bytes, pixel_budget, formats::gif_size, formats::gif_decode);
            case formats::Format::Webp:
                return raster(bytes, pixel_budget, formats::webp_size, formats::webp_decode);
            case formats::Format::NoDecoder:
                return nullptr;
            case formats::Format::Unrecognised:
                return formats::svg(bytes, pixel_budget);
        }
    } catch (const std::bad_alloc&) {
        // The limits keep allocations small; a failing one still only loses the picture.
    }
    return nullptr;
}

}  // namespace tavnor::app::resources
