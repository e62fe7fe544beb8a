/*
 * Produces image bytes for tests, either by running an external converter and reading back the
 * file it wrote, or by building the image in memory. PNGs go through libpng: solid_png fills a
 * specification and passes it to png, and with_png_size patches the header of a finished file.
 * GIFs are put together by hand. A failed conversion or a libpng error gives an empty vector, so
 * callers should check for that before using the bytes.
 */
#include "support/picture_fixtures.h"

#include <png.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "support/process.h"

namespace tavnor::app::testing {

namespace fs = std::filesystem;

namespace {

// A full path is needed because run_process starts programs with posix_spawn, which does not
// search PATH.
constexpr const char* convert_program = "/usr/bin/convert";

struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() / ("tavnor-pictures-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Folder() {
        // The folder is removed during static destruction, where an escaping exception would end
        // the process, so errors are collected and dropped.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

// libpng calls this repeatedly with successive pieces of the file; the io pointer is the Bytes
// object that png() registered.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Overwrites four existing bytes, highest first as PNG stores numbers: 258 becomes 0, 0, 1, 2. The
// vector is not grown, so at + 3 must be inside it.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    bytes[at] = static_cast<std::uint8_t>(v >> 24);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 16);
    bytes[at + 2] = static_cast<std::uint8_t>(v >> 8);
    bytes[at + 3] = static_cast<std::uint8_t>(v);
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit: only a header's worth is ever summed.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

}  // namespace

const fs::path& fixture_folder() {
    // Built at the first call and kept until exit, so the returned reference stays valid across
    // tests.
    static Folder folder;
    return folder.path;
}

bool have_convert() {
    return fs::exists(convert_program);
}

Bytes read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

Bytes convert(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    const fs::path out = fixture_folder() / name;
    all.push_back(out.string());
    const tavnor::testing::ProcessResult run = tavnor::testing::run_process(convert_program, all);
    // Returning here also keeps a file left by an earlier call with the same name from being taken
    // for this result.
    if (run.exit_status != 0) return {};
    return read_file(out);
}

Bytes png(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples only: 7 bytes give two colours and the last byte is ignored.
    for (std::size_t i = 0; i + 2 < spec.palette.size(); i += 3) {
        palette.push_back({spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!spec.palette_alpha.empty()) {
        png_set_tRNS(png, info, spec.palette_alpha.data(),
                     static_cast<int>(spec.palette_alpha.size()), nullptr);
    }
    if (spec.filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    png_write_info(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(spec.height);
    std::vector<std::uint8_t> samples = spec.samples;
    // Short samples are filled up with zeros and surplus ones cut, so every row pointer below
    // stays inside the buffer.
    samples.resize(stride * spec.height);
    for (std::uint32_t y = 0; y < spec.height; ++y) rows[y] = samples.data() + y * stride;
    // Takes all rows at once and runs the interlace passes itself, so interlaced images need no
    // loop here.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> photo_samples(std::uint32_t width, std::uint32_t height, int channels,
                                        std::uint32_t seed) {
    std::vector<std::uint8_t> out(std::size_t{width} * height * static_cast<std::size_t>(channels));
    std::uint32_t state = seed * 2654435761u + 7;
    std::size_t i = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                state = state * 1664525u + 1013904223u;
                const int shade = static_cast<int>((x * (3 + c) + y * (5 - c)) % 256);
                // The top five bits give 0 to 31, so the noise runs from -16 to 15. The cast wraps
                // around: shade 250 plus 15 is stored as 9.
                out[i++] = static_cast<std::uint8_t>(shade + static_cast<int>(state >> 27) - 16);
            }
        }
    }
    return out;
}

Bytes solid_png(std::uint32_t width, std::uint32_t height,
                std::initializer_list<std::uint8_t> rgba) {
    PngSpec spec{width, height};
    spec.samples.reserve(std::size_t{width} * height * 4);
    // The list is repeated as given, so it must hold exactly four values to match the
    // specification's default of 8-bit RGBA.
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        spec.samples.insert(spec.samples.end(), rgba.begin(), rgba.end());
    }
    return png(spec);
}

Bytes with_png_size(Bytes bytes, std::uint32_t width, std::uint32_t height) {
    // Signature (8), IHDR length (4) and type (4), then width and height; the CRC
    // covers the type and the 13 data bytes.
    put_u32(bytes, 16, width);
    put_u32(bytes, 20, height);
    // Summed only after both sizes are written. Bytes 12 to 28 are covered and the checksum
    // follows at 29, so the input must have at least 33 bytes.
    const std::uint32_t crc = crc32(bytes.data() + 12, 17);
    put_u32(bytes, 29, crc);
    return bytes;
}

Bytes gif(std::uint16_t width, std::uint16_t height, std::size_t frames, std::uint8_t r,
          std::uint8_t g, std::uint8_t b) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores its numbers lowest byte first, unlike PNG.
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u16(width);
    u16(height);
    out.insert(out.end(), {0x80, 0, 0});  // a global table of 2 colours
    out.insert(out.end(), {0, 0, 0, r, g, b});
    for (std::size_t i = 0; i < frames; ++i) {
        // A 1 x 1 image at the origin; LZW with 2-bit codes: clear, 1, end.
        out.insert(out.end(), {0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0});
        // Codes are packed three bits wide from the lowest bit: clear 4, index 1 and end 5 give 4
        // + 8 + 320 = 332, or 0x14c, stored as 4c 01. Each frame adds 15 bytes.
        out.insert(out.end(), {0x02, 0x02, 0x4c, 0x01, 0x00});
    }
    out.push_back(0x3b);
    return out;
}

}  // namespace tavnor::app::testing
