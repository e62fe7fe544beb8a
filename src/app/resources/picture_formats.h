// The decoders behind picture(): each raster format reads its dimensions with a first
// decoder and decodes with a second one held to exactly those dimensions. Internal to
// the picture files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/resources/picture.h"

namespace tavnor::app::resources::formats {

enum class Format { Png, Jpeg, Gif, Webp, NoDecoder, Unrecognised };

// The format announced by the leading bytes (the formats' own signatures).
Format sniff(std::span<const std::uint8_t> bytes);

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

using Bytes = std::span<const std::uint8_t>;
// Straight 8-bit RGBA, width × height × 4 bytes, zero-filled by the caller.
using Output = std::span<std::uint8_t>;

// The dimensions the header states, read without dimension limits and with the
// header allocation ceiling; nothing when the header cannot be read.
std::optional<Size> png_size(Bytes bytes);
std::optional<Size> jpeg_size(Bytes bytes);
std::optional<Size> gif_size(Bytes bytes);
std::optional<Size> webp_size(Bytes bytes);

// Decodes the whole image into out with a decoder that refuses anything but `size`
// and allocates at most max_decoded_bytes; false on any failure.
bool png_decode(Bytes bytes, Size size, Output out);
bool jpeg_decode(Bytes bytes, Size size, Output out);
bool gif_decode(Bytes bytes, Size size, Output out);
bool webp_decode(Bytes bytes, Size size, Output out);

// The two PNG decoders behind png_decode: the direct one for plain 8-bit RGB and RGBA
// files (false for any file it does not take or cannot read) and libpng for all.
bool png_decode_direct(Bytes bytes, Size size, Output out);
bool png_decode_libpng(Bytes bytes, Size size, Output out);

// The SVG path: checks, then rendering at the document's own size.
Pixmap svg(Bytes bytes, std::uint64_t pixel_budget);

// c = (c × a + 127) / 255 for red, green and blue of every pixel.
void premultiply(Output pixels);

}  // namespace tavnor::app::resources::formats
