// The quick PNG path gives libpng's pixels for the files it takes, and leaves every other
// file (another format, a flaw anywhere) to libpng.
#include "render/png_plain_read.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <fstream>
#include <iterator>

namespace tavnor::render {
namespace {

// An unreadable file comes back empty, which the pixel test below checks for before decoding.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What libpng decodes, premultiplied as frames are.
std::vector<std::uint8_t> libpng_premultiplied(const std::vector<std::uint8_t>& png) {
    png_image image{};
    // libpng's simplified API refuses an image whose version is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it.
    // libpng then converts any colour type to four bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return {};
    // Adding 127 rounds the division by 255 to nearest: 200 at alpha 128 gives 25727 / 255 and so
    // 100. Alpha 255 leaves a colour unchanged.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        const std::uint32_t a = rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<std::uint8_t>((rgba[i + c] * a + 127) / 255);
    }
    return rgba;
}

// libpng calls this for each piece of output. The io pointer is the vector handed to
// png_set_write_fn, which must outlive the writing.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A picture with every alpha level and edges, written by libpng with all five filter
// types to choose from row by row, and no chunk but header, data and end.
std::vector<std::uint8_t> written_by_libpng(std::uint32_t w, std::uint32_t h, int color_type) {
    const int channels = color_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : color_type == PNG_COLOR_TYPE_RGB     ? 3
                                                                : 1;
    std::vector<std::uint8_t> rows(std::size_t{w} * h * channels);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = rows.data() + (std::size_t{y} * w + x) * channels;
            // Alpha climbs from 0 on the first row to 255 on the last, so h must be at least 2 or
            // the division is by zero. The third value is a checkerboard of 8-pixel squares, which
            // gives the filters sharp edges.
            const std::uint8_t values[4] = {
                static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>((x * y) & 0xFF),
                static_cast<std::uint8_t>((x / 8 + y / 8) % 2 ? 200 : 30),
                static_cast<std::uint8_t>(y * 255 / (h - 1))};
            // Grey takes only the first value, RGB the first three and RGBA all four.
            std::copy(values, values + channels, p);
        }
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must be set before the calls below
    // that can fail. The caller then gets an empty vector along with the test failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the test picture";
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, w, h, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // The header goes out here, so filters and IHDR have to be set before it and the rows written
    // after it.
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < h; ++y)
        png_write_row(png, rows.data() + std::size_t{y} * w * channels);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type,
               const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length, because the CRC covers only type and data. An empty chunk such as
    // IEND is therefore 12 bytes: length 0, type and CRC.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// An RGBA picture written here with filter type y % 5 on row y (RFC 2083 section 6), so
// that every type is read back, split over two IDAT chunks.
std::vector<std::uint8_t> written_with_every_filter(std::uint32_t w, std::uint32_t h) {
    const std::size_t row = std::size_t{w} * 4;
    // raw collects what gets compressed: for each row its filter type byte, then the filtered
    // bytes.
    std::vector<std::uint8_t> pixels(row * h), raw;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 37) ^ (i / row * 11));
    for (std::uint32_t y = 0; y < h; ++y) {
        const int type = static_cast<int>(y % 5);
        raw.push_back(static_cast<std::uint8_t>(type));
        const std::uint8_t* cur = pixels.data() + y * row;
        // The first row has no row above, and PNG counts such missing neighbours as 0.
        const std::uint8_t* up = y ? cur - row : nullptr;
        for (std::size_t i = 0; i < row; ++i) {
            // a is the same channel one pixel to the left, hence 4 bytes back, b the byte above
            // and c the one above left. They come from the unfiltered pixels, which is what a
            // reader has rebuilt by then.
            const int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0,
                      c = i >= 4 && up ? up[i - 4] : 0;
            const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                      pc = std::abs(p - c);
            // The last entry is the Paeth predictor, and ties must go to a, then b, then c. With a
            // = 50, b = 60, c = 50, p is 60 and the distances are 10, 0 and 10, so b is taken. The
            // average is formed in int, so a + b cannot wrap at 256.
            const int predictor[5] = {0, a, b, (a + b) / 2,
                                      pa <= pb && pa <= pc ? a
                                      : pb <= pc           ? b
                                                           : c};
            // The difference wraps modulo 256: 3 minus a prediction of 10 is stored as 249, and
            // the reader's 249 + 10 wraps back to 3.
            raw.push_back(static_cast<std::uint8_t>(cur[i] - predictor[type]));
        }
    }
    // size goes in as the buffer's capacity and comes out of compress as the length really used,
    // which the resize then trims to.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> compressed(size);
    EXPECT_EQ(compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    compressed.resize(size);
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, w);
    put32(header, h);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(out, "IHDR", header);
    // The cut falls anywhere in the zlib stream, so a reader must join the IDAT data before or
    // while inflating.
    const auto half = compressed.begin() + static_cast<std::ptrdiff_t>(compressed.size() / 2);
    put_chunk(out, "IDAT", {compressed.begin(), half});
    put_chunk(out, "IDAT", {half, compressed.end()});
    put_chunk(out, "IEND", {});
    return out;
}

TEST(PlainPng, GivesLibpngsPixels) {
    const std::filesystem::path source = TAVNOR_SOURCE_DIR;
    std::vector<std::vector<std::uint8_t>> files = {
        file_bytes(source / "assets" / "backdrop.png"), file_bytes(source / "assets" / "icons.png"),
        file_bytes(source / "tests" / "fixtures" / "render" / "shapes-clips-images.png"),
        written_by_libpng(97, 61, PNG_COLOR_TYPE_RGB_ALPHA), written_with_every_filter(53, 41)};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Catches a missing asset or a failed writer here, before an empty input is blamed on the
        // decoder.
        ASSERT_FALSE(files[i].empty()) << i;
        const auto frame = decode_plain_png(files[i]);
        ASSERT_TRUE(frame.has_value()) << "file " << i << " should take the quick path";
        EXPECT_TRUE(frame->pixels == libpng_premultiplied(files[i])) << "file " << i;
    }
}

TEST(PlainPng, LeavesOtherFilesToLibpng) {
    const auto good = written_by_libpng(40, 30, PNG_COLOR_TYPE_RGB_ALPHA);
    // The unmodified file must be taken first; otherwise the refusals below would prove nothing
    // about the changes made to it.
    ASSERT_TRUE(decode_plain_png(good).has_value());
    std::vector<std::vector<std::uint8_t>> others = {
        written_by_libpng(40, 30, PNG_COLOR_TYPE_RGB),   // no alpha channel
        written_by_libpng(40, 30, PNG_COLOR_TYPE_GRAY),  // grey
        {good.begin(), good.end() - 1},                  // cut short
        {good.begin(), good.begin() + 40},               // only the header
    };
    auto trailing = good;
    trailing.push_back(0);
    others.push_back(trailing);
    // Byte 20 is the top byte of the height, after 8 bytes of signature, 8 of length and type and
    // 4 of width. Byte 45 lies in the data of the chunk that follows the 33-byte signature and
    // header. The last 16 bytes are a CRC and IEND, so size - 20 is near the end of the data.
    for (std::size_t at : {std::size_t{20}, std::size_t{45}, good.size() - 20}) {
        auto flipped = good;  // a wrong byte in the header, the data or the end: a CRC fails
        flipped[at] ^= 0x10;
        others.push_back(flipped);
    }
    for (std::size_t i = 0; i < others.size(); ++i)
        EXPECT_FALSE(decode_plain_png(others[i]).has_value()) << i;
    // And the flawed ones still get libpng's verdict through Frame::from_png.
    for (std::size_t i = 2; i < others.size(); ++i) {
        // Starts at 2 to leave out the sound RGB and grey files. Either outcome is accepted, since
        // libpng may tolerate a flaw such as the trailing byte, but decoded pixels must then match
        // its own.
        const auto frame = Frame::from_png(others[i]);
        if (frame)
            EXPECT_TRUE(frame->pixels == libpng_premultiplied(others[i])) << i;
        else
            EXPECT_TRUE(frame.error() == ErrorKind::Io || frame.error() == ErrorKind::Dimensions)
                << i;
    }
}

}  // namespace
}  // namespace tavnor::render
