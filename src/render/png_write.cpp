// Frame::save_png: the whole PNG is encoded in memory, converted back to
// straight alpha row by row, and only then written to the file in one go.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <system_error>

#include "render/frame.h"

namespace tavnor::render {

namespace {

// OPTIMIZATION: encoding settings chosen for speed: the browser writes one frame per run and
// the file's size matters little. The Sub filter with fast deflate keeps flat
// areas and gradients small at a fraction of the default effort.
constexpr int png_zlib_level = 1;
constexpr int png_filters = PNG_FILTER_SUB;

struct Encoder {
    std::vector<std::uint8_t> bytes;
    std::string error;
    std::jmp_buf jump;
};

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* encoder = static_cast<Encoder*>(png_get_io_ptr(png));
    try {
        encoder->bytes.insert(encoder->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");  // no exception may cross libpng's C frames
    }
}

void on_flush(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* encoder = static_cast<Encoder*>(png_get_error_ptr(png));
    encoder->error = message ? message : "PNG encoder error";
    std::longjmp(encoder->jump, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Whether every pixel of the row has alpha 255, as a page frame's rows do.
bool row_is_opaque(const std::uint8_t* pixels, std::uint32_t width) {
    std::uint8_t all = 255;
    for (std::uint32_t i = 0; i < width; ++i) all &= pixels[i * 4 + 3];
    return all == 255;
}

// One row of premultiplied pixels as straight alpha, rounded to nearest.
void unpremultiply_row(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width) {
    for (std::uint32_t i = 0; i < width; ++i, in += 4, out += 4) {
        const std::uint32_t a = in[3];
        if (a == 255 || a == 0) {
            out[0] = a ? in[0] : 0, out[1] = a ? in[1] : 0, out[2] = a ? in[2] : 0, out[3] = a;
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t v = (in[c] * 255u + a / 2) / a;
            out[c] = static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
        out[3] = static_cast<std::uint8_t>(a);
    }
}

// Everything libpng may jump out of lives in this function and in `encoder`;
// nothing here has a destructor that a longjmp would skip.
bool encode(const Frame& frame, Encoder& encoder, std::uint8_t* row) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoder, on_error, on_warning);
    if (!png) {
        encoder.error = "cannot create the PNG encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(encoder.jump)) {
        if (encoder.error.empty()) encoder.error = "cannot create the PNG encoder";
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &encoder, on_write, on_flush);
    png_set_compression_level(png, png_zlib_level);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, png_filters);
    png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(frame.width) * 4;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        const std::uint8_t* pixels = frame.pixels.data() + y * stride;
        if (row_is_opaque(pixels, frame.width)) {
            png_write_row(png, pixels);  // straight and premultiplied agree
        } else {
            unpremultiply_row(pixels, row, frame.width);
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string os_error_text(int code) {
    return std::system_category().message(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

std::expected<void, Error> Frame::save_png(const std::filesystem::path& path) const {
    if (!frame_size_allowed(width, height) ||
        pixels.size() != static_cast<std::size_t>(width) * height * 4) {
        return std::unexpected(Error::io("other: frame size does not match its pixels"));
    }
    Encoder encoder;
    try {
        encoder.bytes.reserve(pixels.size() / 4 + 1024);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
        if (!encode(*this, encoder, row.data()))
            return std::unexpected(Error::io("other: " + encoder.error));
    } catch (const std::bad_alloc&) {
        return std::unexpected(Error::io("other: out of memory while encoding PNG"));
    }

    errno = 0;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (!file) return std::unexpected(Error::io(os_error_text(errno)));
    const std::size_t written = std::fwrite(encoder.bytes.data(), 1, encoder.bytes.size(), file);
    const int write_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written != encoder.bytes.size())
        return std::unexpected(Error::io(os_error_text(write_errno)));
    if (!closed) return std::unexpected(Error::io(os_error_text(errno)));
    return {};
}

}  // namespace tavnor::render
