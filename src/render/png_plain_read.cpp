/*
 * Walks the chunks of a PNG in memory, inflates the joined image data into one buffer and turns
 * that buffer into a frame in place. next_chunk checks each chunk and advances a shared offset, so
 * chunks must be read in file order. unfilter_row then rebuilds the rows from top to bottom, since
 * a row may depend on the finished one above. Premultiplying comes last, once no filter needs the
 * straight values. Any departure from the expected form ends in an empty result.
 */
#include "render/png_plain_read.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/huge_pages.h"

namespace tavnor::render {

namespace {

constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t bytes_per_pixel = 4;

std::uint32_t big_endian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// `data` is a view into the caller's PNG bytes, so a Chunk must not outlive them.
struct Chunk {
    std::uint32_t type;
    std::span<const std::uint8_t> data;
};

// Packs the letters in the order big_endian32 reads them, so "IEND" gives 0x49454E44 and types
// compare as integers.
constexpr std::uint32_t chunk_type(const char (&name)[5]) {
    return (std::uint32_t(std::uint8_t(name[0])) << 24) |
           (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint8_t(name[3]);
}

// The chunk at `at`, moving past it; nothing when it is cut short or its CRC is wrong.
std::optional<Chunk> next_chunk(std::span<const std::uint8_t> png, std::size_t& at) {
    // The 12 bytes are length, type and CRC around the data. `at` never exceeds the size, so the
    // subtraction cannot wrap, and testing the length against what remains avoids an overflowing
    // sum.
    if (png.size() - at < 12) return std::nullopt;
    const std::uint32_t length = big_endian32(png.data() + at);
    if (length > png.size() - at - 12) return std::nullopt;
    const std::uint8_t* type = png.data() + at + 4;
    // The CRC covers the type and data but not the length field.
    const std::uint32_t crc = libdeflate_crc32(0, type, 4 + std::size_t{length});
    if (crc != big_endian32(type + 4 + length)) return std::nullopt;
    at += 12 + std::size_t{length};
    return Chunk{big_endian32(type), {type + 4, length}};
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. For a=10, b=20, c=12, p is 18
// and the distances are 8, 2 and 6, so b wins. Signed ints are needed as p can be negative.
int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Reconstructs row y (RFC 2083 section 6) from its stored form at `in` (filter byte
// first) into `out`, the frame's row y; `up` is row y - 1 there or null. `in` lies at or
// after `out` in the same buffer, so the row is moved into place as it is read.
bool unfilter_row(const std::uint8_t* in, std::uint8_t* out, const std::uint8_t* up,
                  std::size_t row) {
    // Must be read before any output: for row 0 `in` equals `out`, so the first byte written
    // replaces the filter byte.
    const std::uint8_t filter = in[0];
    ++in;
    constexpr std::size_t n = bytes_per_pixel;
    switch (filter) {
        case 0:
            // The two ranges can overlap, which memcpy does not permit.
            std::memmove(out, in, row);
            return true;
        case 1:
            for (std::size_t i = 0; i < row; ++i)
                out[i] = std::uint8_t(in[i] + (i >= n ? out[i - n] : 0));
            return true;
        case 2:
            for (std::size_t i = 0; i < row; ++i) out[i] = std::uint8_t(in[i] + (up ? up[i] : 0));
            return true;
        case 3:
            for (std::size_t i = 0; i < row; ++i) {
                const int left = i >= n ? out[i - n] : 0, above = up ? up[i] : 0;
                // The sum is halved as an int, before any wrap to 8 bits: 200 and 101 give 150.
                out[i] = std::uint8_t(in[i] + ((left + above) >> 1));
            }
            return true;
        case 4:
            for (std::size_t i = 0; i < row; ++i) {
                const int left = i >= n ? out[i - n] : 0, above = up ? up[i] : 0;
                const int corner = i >= n && up ? up[i - n] : 0;
                out[i] = std::uint8_t(in[i] + paeth(left, above, corner));
            }
            return true;
        default:
            return false;
    }
}

// Straight alpha to premultiplied, rounded as Frame::from_png rounds.
void premultiply(std::uint8_t* pixels, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += 4) {
        std::uint8_t* p = pixels + i;
        const std::uint32_t a = p[3];
        if (a == 255) continue;
        p[0] = static_cast<std::uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<std::uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<std::uint8_t>((p[2] * a + 127) / 255);
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

}  // namespace

std::optional<Frame> decode_plain_png(std::span<const std::uint8_t> png) try {
    if (png.size() < sizeof signature ||
        !std::equal(std::begin(signature), std::end(signature), png.begin()))
        return std::nullopt;
    std::size_t at = sizeof signature;
    const auto header = next_chunk(png, at);
    if (!header || header->type != chunk_type("IHDR") || header->data.size() != 13)
        return std::nullopt;
    const std::uint8_t* h = header->data.data();
    const std::uint32_t width = big_endian32(h), height = big_endian32(h + 4);
    // 8-bit RGBA, deflate, standard filters, not interlaced.
    if (h[8] != 8 || h[9] != 6 || h[10] != 0 || h[11] != 0 || h[12] != 0) return std::nullopt;
    if (!frame_size_allowed(width, height)) return std::nullopt;

    // The image data, one run when it is one chunk (as it usually is), else joined.
    std::span<const std::uint8_t> compressed;
    std::vector<std::uint8_t> joined;
    std::size_t idat_count = 0;
    bool ended = false;
    while (!ended) {
        const auto chunk = next_chunk(png, at);
        if (!chunk) return std::nullopt;
        if (chunk->type == chunk_type("IDAT")) {
            if (++idat_count == 1) {
                // One chunk is used where it lies; only a second one causes a copy.
                compressed = chunk->data;
            } else {
                if (idat_count == 2) joined.assign(compressed.begin(), compressed.end());
                joined.insert(joined.end(), chunk->data.begin(), chunk->data.end());
                // Taken again after every insert, which may have moved the vector's storage.
                compressed = joined;
            }
        } else if (chunk->type == chunk_type("IEND") && chunk->data.empty() && idat_count > 0) {
            ended = true;
        } else {
            return std::nullopt;  // any other chunk may change the colours: libpng's job
        }
    }
    if (at != png.size()) return std::nullopt;

    const std::size_t row = std::size_t{width} * bytes_per_pixel;
    // Each stored row has a filter byte in front: 2 x 3 pixels take 27 bytes here and 24 once
    // unfiltered.
    const std::size_t stored = std::size_t{height} * (row + 1);
    std::vector<std::uint8_t> pixels;
    // Reserving first lets the advice reach the memory before resize touches it by zero-filling;
    // the resize then stays within that capacity.
    pixels.reserve(stored);
    base::advise_huge_pages(pixels.data(), stored);
    pixels.resize(stored);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return std::nullopt;
    std::size_t used = 0, produced = 0;
    // Because `produced` is passed, libdeflate accepts output shorter than the buffer, so both
    // counts are compared here.
    if (libdeflate_zlib_decompress_ex(inflater.get(), compressed.data(), compressed.size(),
                                      pixels.data(), stored, &used,
                                      &produced) != LIBDEFLATE_SUCCESS ||
        used != compressed.size() || produced != stored) {
        return std::nullopt;
    }
    std::uint8_t* base = pixels.data();
    // Row y ends at (y + 1) * row, before the next stored row at (y + 1) * (row + 1), so no unread
    // input is overwritten.
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* out = base + y * row;
        if (!unfilter_row(base + y * (row + 1), out, y > 0 ? out - row : nullptr, row))
            return std::nullopt;
    }
    pixels.resize(std::size_t{height} * row);
    premultiply(pixels.data(), pixels.size());

    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels = std::move(pixels);
    return frame;
} catch (const std::bad_alloc&) {
    return std::nullopt;  // libpng tries, with its smaller buffers, and reports
}

}  // namespace tavnor::render
