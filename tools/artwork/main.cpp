// Writes icons.png and backdrop.png into the folder named on the command line.
// The files are 8-bit RGBA, unfiltered: the program decodes the backdrop at every
// start, and plain rows decode about twice as fast as adaptively filtered ones for a
// quarter more bytes.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "artwork.h"

namespace {

// cairo's premultiplied native-endian words as straight RGBA rows.
std::vector<std::uint8_t> straight_rgba(cairo_surface_t* surface, int width, int height) {
    // Direct pixel access needs this flush first, so that any drawing cairo still holds back
    // reaches the buffer.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Source rows advance by cairo's stride, which may include padding, while the output is packed
    // at exactly width * 4 bytes per row, as write_png expects.
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            // Alpha is in the top byte, then red, green and blue downwards, so shifts of 16, 8 and
            // 0 below give RGBA order on either endianness.
            const std::uint32_t a = word >> 24;
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = (word >> (16 - 8 * c)) & 255;
                // Undoes the premultiplication, with a / 2 added to round to nearest: v = 64 at a
                // = 128 gives (16320 + 64) / 128 = 128. Zero alpha would divide by zero, so it
                // yields black; the cap keeps a channel larger than its alpha from wrapping in
                // eight bits.
                out[c] = static_cast<std::uint8_t>(
                    a == 0 ? 0 : std::min<std::uint32_t>(255, (v * 255 + a / 2) / a));
            }
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return rgba;
}

// Renders through draw onto a new, fully transparent surface, copies the pixels out, then encodes
// them to path. An existing file there is overwritten.
bool write_png(int width, int height, void (*draw)(cairo_t*), const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    const std::vector<std::uint8_t> rgba = straight_rgba(surface, width, height);
    cairo_surface_destroy(surface);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must come before the calls that write.
    // The pixel vector is built earlier, so the jump skips no destructor and the return frees it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "%s: PNG encoding failed\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may only show up here and must count as
    // failure.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavnor-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    // The folder must already exist, since fopen does not create it.
    const std::string folder = argv[1];
    const bool icons = write_png(artwork::icon_cell * artwork::icon_count, artwork::icon_cell,
                                 artwork::draw_icon_sheet, folder + "/icons.png");
    const bool backdrop = write_png(artwork::backdrop_width, artwork::backdrop_height,
                                    artwork::draw_backdrop, folder + "/backdrop.png");
    // Both pictures are attempted even if the first fails, because each result is stored before
    // being combined. Exit status 1 means at least one failed; 2 is kept for wrong usage.
    return icons && backdrop ? 0 : 1;
}
