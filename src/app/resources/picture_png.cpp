// PNG through libpng. libpng reports errors by longjmp, so each decode keeps its C++
// objects outside the function that calls setjmp, and the read callback refuses to
// read past the end of the bytes.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "app/resources/picture_formats.h"

namespace tavnor::app::resources::formats {

namespace {

struct Reader {
    Bytes bytes;
    std::size_t at = 0;
};

void read_bytes(png_structp png, png_bytep out, std::size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->bytes.size() - reader->at) png_error(png, "truncated");
    std::memcpy(out, reader->bytes.data() + reader->at, count);
    reader->at += count;
}

[[noreturn]] void fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
// Warnings (limits reached, ancillary chunk damage) are not shown anywhere.
void ignore(png_structp, png_const_charp) {}

// One libpng reader, destroyed whatever way the decode ends.
struct Decoder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Reader reader;

    Decoder(Bytes bytes, std::uint32_t max_width, std::uint32_t max_height, std::size_t max_chunk)
        : reader{bytes} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
        if (png == nullptr) return;
        info = png_create_info_struct(png);
        png_set_user_limits(png, max_width, max_height);
        png_set_chunk_malloc_max(png, max_chunk);
        png_set_read_fn(png, &reader, read_bytes);
    }
    ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool ready() const { return png != nullptr && info != nullptr; }
};

// PNG allows 2^31 - 1 pixels a side: the header pass sets no tighter limit.
constexpr std::uint32_t png_max_side = 0x7fffffff;

bool read_header(Decoder& d, Size& size) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_read_info(d.png, d.info);
    size = {png_get_image_width(d.png, d.info), png_get_image_height(d.png, d.info)};
    return true;
}

// Reads the image into rows, converted to 8-bit RGBA; rows has one entry per row.
bool read_image(Decoder& d, Size size, png_bytepp rows) {
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_read_info(d.png, d.info);
    if (Size{png_get_image_width(d.png, d.info), png_get_image_height(d.png, d.info)} != size) {
        return false;
    }
    const int colour = png_get_color_type(d.png, d.info);
    const int depth = png_get_bit_depth(d.png, d.info);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
    if (depth == 16) png_set_scale_16(d.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(d.png);
    }
    png_set_add_alpha(d.png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    if (png_get_rowbytes(d.png, d.info) != std::size_t{size.width} * 4) return false;
    png_read_image(d.png, rows);
    return true;
}

}  // namespace

std::optional<Size> png_size(Bytes bytes) {
    Decoder d(bytes, png_max_side, png_max_side, header_allocation_ceiling);
    if (!d.ready()) return std::nullopt;
    Size size;
    if (!read_header(d, size)) return std::nullopt;
    return size;
}

bool png_decode(Bytes bytes, Size size, Output out) {
    return png_decode_direct(bytes, size, out) || png_decode_libpng(bytes, size, out);
}

bool png_decode_libpng(Bytes bytes, Size size, Output out) {
    if (out.size() != std::size_t{size.width} * size.height * 4) return false;
    std::vector<png_bytep> rows(size.height);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        rows[y] = out.data() + std::size_t{y} * size.width * 4;
    }
    Decoder d(bytes, size.width, size.height, max_decoded_bytes);
    return d.ready() && read_image(d, size, rows.data());
}

}  // namespace tavnor::app::resources::formats
