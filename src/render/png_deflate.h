// The zlib stream of a PNG's image data (RFC 1950 around RFC 1951), built from a frame's
// rows in horizontal strips deflated side by side on a few threads. Internal to the
// render package; Frame::save_png frames the result into chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "render/frame.h"

namespace tavnor::render {

// One strip's deflate output, a run of bytes that continues the stream of the strip
// before it (every strip but the last ends on a byte boundary with an empty sync block).
struct DeflatedStrip {
    std::unique_ptr<std::uint8_t[]> bytes;  // left uninitialised where nothing was written
    std::size_t size = 0;
};

struct PngImageData {
    std::uint8_t header[2] = {};  // the zlib header
    std::vector<DeflatedStrip> strips;
    std::uint8_t trailer[4] = {};  // Adler-32 of all filtered rows, big-endian
};

// Filters each row with filter type None (it compresses best for page chrome: glyphs and
// boxes repeat exactly), or Sub where a sample of the row shows picture content, and
// deflates the rows at zlib's fastest level. Rows with a pixel that is not opaque are
// converted to straight alpha first. The frame's size must match its pixels.
// The message of the failure (out of memory, a zlib error) otherwise.
std::expected<PngImageData, std::string> deflate_png_rows(const Frame& frame);

}  // namespace tavnor::render
