// Frames: creation limits, window pixel words, PNG output read back with libpng,
// and decoding PNG data into frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::read_png_file;
using testing::scratch_dir;

// The pixel buffer is replaced whole and its length is not checked here, so callers pass exactly w
// * h * 4 bytes, RGBA with colour already multiplied by alpha.
Frame frame_of(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> premultiplied) {
    Frame f = Frame::create(w, h).value();
    f.pixels = std::move(premultiplied);
    return f;
}

// Binary mode keeps bytes such as \r\n in the PNG signature untouched. A file that cannot be
// opened gives an empty vector rather than an error.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Frame, CreationLimits) {
    // 8192 x 2048 is 16,777,216 pixels and must pass, while one more row must fail below: the area
    // is limited as well as each side.
    EXPECT_TRUE(Frame::create(8192, 2048));
    EXPECT_TRUE(Frame::create(1, 8192));
    // 8193x1 has a tiny area and fails on its side alone; 5000x5000 has allowed sides and fails on
    // its 25,000,000 pixels. A zero on either side is refused too.
    for (auto [w, h] : {std::pair{8192u, 2049u}, {0u, 1u}, {1u, 0u}, {8193u, 1u}, {5000u, 5000u}}) {
        auto f = Frame::create(w, h);
        ASSERT_FALSE(f) << w << "x" << h;
        EXPECT_EQ(f.error(), ErrorKind::Dimensions);
    }
    // 3 * 2 pixels of 4 bytes make 24, and a new frame starts as transparent black.
    const Frame f = Frame::create(3, 2).value();
    EXPECT_EQ(f.pixels, std::vector<std::uint8_t>(24, 0));
}

TEST(Frame, WindowPixels) {
    // A window word is 0x00RRGGBB: red moves to bits 16 to 23 and the top byte stays zero,
    // whatever the alpha.
    EXPECT_EQ(frame_of(1, 1, {255, 0, 0, 255}).window_pixels(),
              std::vector<std::uint32_t>{0x00FF0000});
    // Alpha 4 neither appears in the word nor scales the colour back up: 1, 2, 3 go in as stored.
    EXPECT_EQ(frame_of(2, 1, {1, 2, 3, 4, 0xAA, 0xBB, 0xCC, 0xDD}).window_pixels(),
              (std::vector<std::uint32_t>{0x00010203, 0x00AABBCC}));
    Frame empty;
    EXPECT_TRUE(empty.window_pixels().empty());
}

TEST(SavePng, OpaqueRedPixel) {
    const auto path = scratch_dir("png-red") / "red.png";
    ASSERT_TRUE(frame_of(1, 1, {255, 0, 0, 255}).save_png(path));
    const auto png = read_png_file(path);
    EXPECT_EQ(png.width, 1u);
    EXPECT_EQ(png.height, 1u);
    EXPECT_EQ(png.color_type, 6);  // RGBA
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.rgba, (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

// With alpha 0 there is no straight colour to recover, so the conversion must give zeros instead
// of dividing by alpha. 5 * 3 * 4 makes the 60 bytes.
TEST(SavePng, TransparentFrameStaysZero) {
    const auto path = scratch_dir("png-clear") / "clear.png";
    ASSERT_TRUE(Frame::create(5, 3).value().save_png(path));
    const auto png = read_png_file(path);
    EXPECT_EQ(png.width, 5u);
    EXPECT_EQ(png.height, 3u);
    EXPECT_EQ(png.rgba, std::vector<std::uint8_t>(60, 0));
}

TEST(SavePng, WritesStraightAlpha) {
    const auto path = scratch_dir("png-straight") / "straight.png";
    ASSERT_TRUE(
        frame_of(4, 1, {128, 0, 0, 128, 64, 32, 0, 128, 1, 1, 1, 3, 0, 0, 0, 0}).save_png(path));
    const auto png = read_png_file(path);
    // Each colour becomes c * 255 / alpha, rounded to nearest: 128 at alpha 128 gives 255, 64
    // gives 127.5 and so 128, 32 gives 63.75 and so 64, and 1 at alpha 3 gives 85. The last pixel
    // has alpha 0 and stays zero.
    EXPECT_EQ(png.rgba, (std::vector<std::uint8_t>{255, 0, 0, 128, 128, 64, 0, 128, 85, 85, 85, 3,
                                                   0, 0, 0, 0}));
}

// A frame tall enough to be deflated in several strips: every row, across the seams,
// reads back as written; the repeating pattern makes matches reach back over a seam,
// and the half-transparent rows go through the straight-alpha conversion.
TEST(SavePng, TallFrameRoundTripsAcrossStrips) {
    constexpr std::uint32_t w = 301, h = 1000;
    Frame frame = Frame::create(w, h).value();
    std::vector<std::uint8_t> expected(frame.pixels.size());
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = frame.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            std::uint8_t* e = expected.data() + (p - frame.pixels.data());
            // The value repeats every 256 pixels along a row, since 7 * 256 is a multiple of 256,
            // and from row to row every 37 rows.
            const auto v = static_cast<std::uint8_t>((x * 7 + (y % 37) * 13) & 0xFF);
            // Rows 5, 102, 199 and so on up to 975 take this branch.
            if (y % 97 == 5) {  // transparent black, then a straight colour with alpha 255
                p[0] = p[1] = p[2] = p[3] = 0;
                e[0] = e[1] = e[2] = e[3] = 0;
            } else {
                // At alpha 255 the premultiplied and straight forms are the same, so one
                // assignment fills both the frame and the expected bytes.
                p[0] = e[0] = v, p[1] = e[1] = static_cast<std::uint8_t>(255 - v), p[2] = e[2] = 40,
                p[3] = e[3] = 255;
            }
        }
    }
    const auto path = scratch_dir("png-tall") / "tall.png";
    ASSERT_TRUE(frame.save_png(path));
    const auto png = read_png_file(path);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    EXPECT_TRUE(png.rgba == expected);
}

// Picture content (noise, gradients) beside flat page rows and rows that are not opaque,
// in a frame tall enough for several strips: every row reads back exactly, whichever
// filter the encoder chose for it, across the seams between strips too.
TEST(SavePng, NoisyPictureContentRoundTrips) {
    constexpr std::uint32_t w = 1440, h = 600;
    Frame frame = Frame::create(w, h).value();
    std::vector<std::uint8_t> expected(frame.pixels.size());
    // The fixed seed gives the same picture on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    // The multiplication wraps modulo 2^32 by design. Bits 16 to 23 are used because the lowest
    // bits of such a generator repeat after very short periods.
    const auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = frame.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            std::uint8_t* e = expected.data() + (p - frame.pixels.data());
            // Bands are 50 rows high and cycle through five kinds, so the 600 rows hold twelve
            // bands and each kind occurs at least twice.
            const std::uint32_t band = (y / 50) % 5;
            if (band == 0) {  // noise
                p[0] = noise(), p[1] = noise(), p[2] = noise(), p[3] = 255;
            } else if (band == 1) {  // a noisy gradient, as a photograph
                // x / 6 is at most 239 and the noise at most 7, so red never wraps; green does
                // wrap once y passes 255.
                p[0] = static_cast<std::uint8_t>(x / 6 + noise() % 8);
                p[1] = static_cast<std::uint8_t>(y + noise() % 8);
                p[2] = static_cast<std::uint8_t>(x ^ y), p[3] = 255;
            } else if (band == 2) {  // flat page background with a dark rule
                const std::uint8_t v = x % 200 < 3 ? 20 : 250;
                p[0] = p[1] = p[2] = v, p[3] = 255;
            } else {  // translucent, noisy or smooth: stored as straight alpha
                // The | 1 keeps alpha at 1 or more, which the division by a below relies on. The
                // other band rises smoothly from 64 to at most 166.
                const std::uint8_t a = static_cast<std::uint8_t>(
                    band == 3 ? noise() | 1 : 64 + x * 100 / w + noise() % 4);
                // Half of alpha never exceeds alpha, so the pixel is a valid premultiplied colour.
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(a / 2), p[3] = a;
                // This is the straight colour computed independently of the encoder, where adding
                // a / 2 rounds to nearest: alpha 64 stores 32, and (32 * 255 + 32) / 64 gives 128.
                e[0] = e[1] = e[2] =
                    static_cast<std::uint8_t>(std::min(255u, ((a / 2) * 255u + a / 2) / a));
                e[3] = a;
                // Skips the copy below, which would overwrite the straight colour with the
                // premultiplied one.
                continue;
            }
            std::copy(p, p + 4, e);
        }
    }
    const auto path = scratch_dir("png-noise") / "noise.png";
    ASSERT_TRUE(frame.save_png(path));
    const auto png = read_png_file(path);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    EXPECT_TRUE(png.rgba == expected);
}

TEST(SavePng, RewritesAnExistingFile) {
    const auto path = scratch_dir("png-rewrite") / "out.png";
    { std::ofstream(path) << std::string(100'000, 'x'); }
    // The stream above is a temporary, closed at the end of its statement, so the 100,000 bytes
    // are on disk before the save. They are no PNG, so the picture reads back only if they are
    // replaced from the start.
    ASSERT_TRUE(frame_of(1, 1, {0, 255, 0, 255}).save_png(path));
    EXPECT_EQ(read_png_file(path).rgba, (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST(SavePng, UnwritablePathsAreIoErrors) {
    const auto dir = scratch_dir("png-unwritable");
    // Two ways to fail: a parent folder that does not exist, and a path that is itself a folder.
    const std::filesystem::path paths[] = {dir / "missing" / "out.png", dir /* a directory */};
    for (const auto& path : paths) {
        auto saved = Frame::create(2, 2).value().save_png(path);
        ASSERT_FALSE(saved) << path;
        EXPECT_EQ(saved.error(), ErrorKind::Io);
        const std::string text = to_string(saved.error());
        EXPECT_TRUE(text.starts_with("Io(") && text.ends_with(")")) << text;
    }
    // The first path is saved again to check that the system's own reason reaches the error text.
    // The save must not create the absent folder either.
    auto missing = Frame::create(2, 2).value().save_png(paths[0]);
    EXPECT_NE(to_string(missing.error()).find("No such file or directory"), std::string::npos)
        << to_string(missing.error());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(SavePng, InconsistentFrameIsAnIoErrorNotACrash) {
    Frame bad;
    bad.width = 10;
    bad.height = 10;
    // A 10 x 10 frame needs 400 bytes, so an encoder that trusted width and height would read far
    // past these 3.
    bad.pixels.resize(3);
    const auto path = scratch_dir("png-inconsistent") / "bad.png";
    auto saved = bad.save_png(path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), ErrorKind::Io);
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing is written before encoding succeeds
}

TEST(FromPng, RoundTripsThroughSavePng) {
    const auto path = scratch_dir("png-roundtrip") / "image.png";
    // The last pixel survives both roundings: 100 at alpha 200 is written as 128 and read back as
    // 128 * 200 / 255, about 100.4 and so 100; 50 goes through 64 and returns as 50.
    const Frame original = frame_of(3, 1, {10, 20, 30, 255, 0, 0, 0, 0, 100, 50, 0, 200});
    ASSERT_TRUE(original.save_png(path));
    auto decoded = Frame::from_png(file_bytes(path));
    ASSERT_TRUE(decoded) << to_string(decoded.error());
    EXPECT_EQ(decoded->width, 3u);
    EXPECT_EQ(decoded->height, 1u);
    EXPECT_EQ(decoded->pixels, original.pixels);
}

TEST(FromPng, BadDataIsAnErrorNotACrash) {
    // Nothing at all, bytes without a signature, and a correct signature that ends inside the
    // first chunk's length.
    const std::vector<std::uint8_t> inputs[] = {
        {}, {1, 2, 3}, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}};
    for (const auto& bytes : inputs) {
        auto decoded = Frame::from_png(bytes);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), ErrorKind::Io);
    }
    // A valid file cut short after its header.
    const auto path = scratch_dir("png-truncated") / "t.png";
    ASSERT_TRUE(Frame::create(64, 64).value().save_png(path));
    auto bytes = file_bytes(path);
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(Frame::from_png(bytes));
}

// The CRC-32 that PNG chunks carry, one bit at a time. When the low bit is 1, 0u - 1 is a mask of
// all ones and the polynomial is applied; when it is 0 the mask is zero and only the shift
// remains.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// PNG integers are big-endian: 13 becomes 0, 0, 0, 13. The shift is signed so that the loop can
// end at -8.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG signature and header chunk for an RGBA image of the given size, no pixels.
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length counts only the data: 4 bytes of width, 4 of height and the 5 single bytes
    // below.
    put32(out, 13);
    const std::size_t type_at = out.size();
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    put32(out, width);
    put32(out, height);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all 0.
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The CRC covers the type and the data but not the length, hence the start at type_at. It has
    // to match, or the header would be rejected before its size is looked at.
    put32(out, crc32(out.data() + type_at, out.size() - type_at));
    return out;
}

TEST(FromPng, OversizedImageIsRefusedBeforeDecoding) {
    for (auto [w, h] : {std::pair{8192u, 2049u}, {9000u, 10u}, {5000u, 5000u}}) {
        // The input holds no pixel data at all, so a Dimensions error can only come from the width
        // and height in the header.
        auto decoded = Frame::from_png(png_header(w, h));
        ASSERT_FALSE(decoded) << w << "x" << h;
        EXPECT_EQ(decoded.error(), ErrorKind::Dimensions) << to_string(decoded.error());
    }
    // A header of an allowed size with no image data fails in the decoder instead.
    auto decoded = Frame::from_png(png_header(16, 16));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), ErrorKind::Io);
}

}  // namespace
}  // namespace tavnor::render
