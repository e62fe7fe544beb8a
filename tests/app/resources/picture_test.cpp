// picture() on real image files: every format, the conversion to premultiplied RGBA,
// first frames, interlacing, the colour types, the size and budget limits, damaged and
// refused files, and the SVG subset's rules.
#include "app/resources/picture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/resources/image_phase.h"
#include "app/resources/picture_formats.h"
#include "support/picture_fixtures.h"

namespace tavnor::app {
namespace {

using resources::picture;
using resources::Pixmap;
using testing::Bytes;

// The default for decode(): a test that wants a larger picture, or an exact boundary, passes its
// own budget.
constexpr std::uint64_t page_budget = resources::page_pixel_budget;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave the helper and the test would run on. It belongs at the top of a test
// body, before the first call to testing::convert.
#define NEED_CONVERT()                                       \
    if (!testing::have_convert())                            \
    GTEST_SKIP() << "/usr/bin/convert (ImageMagick) is not " \
                    "installed"

Pixmap decode(const Bytes& bytes, std::uint64_t budget = page_budget) {
    return picture(bytes, budget);
}

// Widens the bytes to int, so that a failed comparison prints numbers and not characters. The
// caller must keep x and y inside the frame.
std::array<int, 4> pixel(const render::Frame& frame, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = frame.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Integer division picks the pixel right of and below the middle when a side is even: 16 x 16
// gives (8, 8), and 7 x 5 gives (3, 2).
std::array<int, 4> centre(const render::Frame& frame) {
    return pixel(frame, frame.width / 2, frame.height / 2);
}

// Checks each channel by itself, so that a failure names the channel that is off; the lossy
// formats need the tolerance.
void expect_near(const std::array<int, 4>& got, const std::array<int, 4>& want, int tolerance,
                 const std::string& name) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], tolerance) << name << " channel " << i;
    }
}

// The process's highest resident size so far, in KiB on Linux. It does not go down when memory is
// freed, so the difference of two readings shows just the growth past the earlier peak.
long peak_kib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct FormatCase {
    const char* name;  // the file name; its extension picks the encoder
    std::vector<std::string> args;
    std::uint32_t width, height;
    std::array<int, 4> centre;  // premultiplied
    int tolerance;              // 0 for lossless formats
};

// The half-transparent cases show the premultiplied form: an opacity of 0.50196 is alpha 128, so
// the lossless WebP's (200, 100, 50) becomes (100, 50, 25). The JPEG files and the lossy WebP get
// a tolerance because their encoders change the colours slightly.
TEST(Picture, EveryFormatDecodesToPremultipliedPixels) {
    NEED_CONVERT();
    const std::vector<FormatCase> cases = {
        {"rgb.png", {"-size", "7x5", "xc:rgb(10,20,30)"}, 7, 5, {10, 20, 30, 255}, 0},
        {"palette.png", {"-size", "9x4", "xc:rgb(200,0,0)", "PNG8:"}, 9, 4, {200, 0, 0, 255}, 0},
        {"baseline.jpg", {"-size", "16x16", "xc:rgb(40,120,200)"}, 16, 16, {40, 120, 200, 255}, 3},
        {"progressive.jpg",
         {"-size", "24x24", "xc:rgb(40,120,200)", "-interlace", "JPEG"},
         24,
         24,
         {40, 120, 200, 255},
         3},
        {"grey.jpg",
         {"-size", "8x8", "xc:rgb(90,90,90)", "-colorspace", "Gray"},
         8,
         8,
         {90, 90, 90, 255},
         3},
        {"cmyk.jpg",
         {"-size", "8x8", "xc:rgb(255,0,0)", "-colorspace", "CMYK"},
         8,
         8,
         {255, 0, 0, 255},
         8},
        {"solid.gif", {"-size", "6x3", "xc:rgb(0,255,0)"}, 6, 3, {0, 255, 0, 255}, 0},
        {"lossless.webp",
         {"-size", "10x10", "xc:rgba(200,100,50,0.50196)", "-define", "webp:lossless=true"},
         10,
         10,
         {100, 50, 25, 128},
         0},
        {"lossy-alpha.webp",
         {"-size", "16x16", "xc:rgba(0,0,255,0.50196)", "-quality", "90", "-define",
          "webp:alpha-quality=100"},
         16,
         16,
         {0, 0, 128, 128},
         6},
    };
    for (const FormatCase& c : cases) {
        std::vector<std::string> args = c.args;
        std::string name = c.name;
        // A trailing "PNG8:" is the output's prefix.
        if (!args.empty() && args.back().ends_with(':')) {
            name = args.back() + name;
            args.pop_back();
        }
        const Bytes bytes = testing::convert(c.name, args);
        // Stops here when the encoder gave nothing, so that a failed conversion is not taken for a
        // failed decode.
        ASSERT_FALSE(bytes.empty()) << c.name;
        (void)name;
        const Pixmap p = decode(bytes);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->width, c.width) << c.name;
        EXPECT_EQ(p->height, c.height) << c.name;
        // Rows are packed without padding, four bytes to a pixel: 7 x 5 is 140 bytes.
        EXPECT_EQ(p->pixels.size(), std::size_t{c.width} * c.height * 4) << c.name;
        expect_near(centre(*p), c.centre, c.tolerance, c.name);
    }
}

// The first case by the rounding rule: (200 x 128 + 127) / 255 = 25,727 / 255 = 100, and in the
// same way 100 becomes 50 and 50 becomes 25. Equality is exact because PNG is lossless.
TEST(Picture, SemiTransparentPixelIsPremultipliedExactly) {
    const Pixmap p = decode(testing::solid_png(1, 1, {200, 100, 50, 128}));
    ASSERT_TRUE(p);
    EXPECT_EQ(pixel(*p, 0, 0), (std::array<int, 4>{100, 50, 25, 128}));
    // Rounding at the edges: c = (c × a + 127) / 255.
    const Pixmap q = decode(testing::solid_png(1, 1, {255, 1, 128, 1}));
    ASSERT_TRUE(q);
    // At alpha 1 the channel 255 gives 382 / 255 = 1, the channel 1 gives 128 / 255 = 0, and 128
    // gives 255 / 255 = 1, the smallest value that still rounds up.
    EXPECT_EQ(pixel(*q, 0, 0), (std::array<int, 4>{1, 0, 1, 1}));
    // Full transparency must clear the colour as well: (255 x 0 + 127) / 255 is 0, so no white is
    // left behind to be added when the frame is blended.
    const Pixmap clear = decode(testing::solid_png(1, 1, {255, 255, 255, 0}));
    ASSERT_TRUE(clear);
    EXPECT_EQ(pixel(*clear, 0, 0), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Picture, PngColourTypesBecomeEightBitRgba) {
    // One PNG layout and the pixel that must come out at (0, 0), already premultiplied.
    struct Case {
        const char* name;
        testing::PngSpec spec;
        std::array<int, 4> first;
    };
    // A spec gives width, height, colour type, bit depth, interlacing, samples, palette and
    // palette alphas. Samples of 16 bits shrink to 8, so 0xc8c8 becomes 200. Packed samples are
    // read from the high bits: 0x80 starts with a set bit, hence white, and 0x10 starts with index
    // 1, hence the second palette entry, blue. In the transparent palette, index 1 is (200, 100,
    // 50) with alpha 128.
    const std::vector<Case> cases = {
        {"16-bit RGBA",
         {1, 1, 6, 16, false, {0xc8, 0xc8, 0x64, 0x64, 0x32, 0x32, 0xff, 0xff}},
         {200, 100, 50, 255}},
        {"16-bit grey", {1, 1, 0, 16, false, {0x80, 0x80}}, {128, 128, 128, 255}},
        {"1-bit grey", {8, 1, 0, 1, false, {0x80}}, {255, 255, 255, 255}},
        {"grey and alpha", {1, 1, 4, 8, false, {200, 128}}, {100, 100, 100, 128}},
        {"palette with transparency",
         {1, 1, 3, 8, false, {1}, {0, 0, 0, 200, 100, 50}, {255, 128}},
         {100, 50, 25, 128}},
        {"4-bit palette", {2, 1, 3, 4, false, {0x10}, {9, 9, 9, 0, 0, 255}}, {0, 0, 255, 255}},
    };
    for (const Case& c : cases) {
        const Bytes bytes = testing::png(c.spec);
        ASSERT_FALSE(bytes.empty()) << c.name;
        const Pixmap p = decode(bytes);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(pixel(*p, 0, 0), c.first) << c.name;
    }
}

TEST(Picture, TheDirectPngPathMatchesLibpng) {
    // Plain 8-bit RGB and RGBA files take the direct path: every filter, and libpng's
    // own choice per row, decode to exactly libpng's pixels; the data is split over
    // many IDAT chunks at these sizes.
    namespace formats = resources::formats;
    for (const int channels : {3, 4}) {
        // The five masks are libpng's filter flags None, Sub, Up, Average and Paeth, one at a
        // time, so that a fault in one filter is not hidden by rows that use another.
        for (const int filters : {0x08, 0x10, 0x20, 0x40, 0x80, -1}) {
            const std::string name =
                std::to_string(channels) + " channels, filters " + std::to_string(filters);
            // Three channels are PNG colour type 2 and four are type 6. The sides are odd numbers,
            // so a row does not end on a convenient boundary.
            testing::PngSpec spec{67, 45, channels == 3 ? 2 : 6, 8};
            spec.samples = testing::photo_samples(spec.width, spec.height, channels, 5);
            spec.filters = filters;
            const Bytes bytes = testing::png(spec);
            const formats::Size size{spec.width, spec.height};
            // Four bytes to a pixel even for an RGB file, since both decoders write RGBA: 67 x 45
            // x 4 = 12,060 bytes.
            std::vector<std::uint8_t> direct(std::size_t{size.width} * size.height * 4);
            std::vector<std::uint8_t> reference(direct.size());
            ASSERT_TRUE(formats::png_decode_direct(bytes, size, direct)) << name;
            ASSERT_TRUE(formats::png_decode_libpng(bytes, size, reference)) << name;
            EXPECT_EQ(direct, reference) << name;
        }
    }
    // What the direct path leaves to libpng.
    testing::PngSpec grey{4, 4, 0, 8};
    testing::PngSpec interlaced{4, 4, 6, 8, true};
    testing::PngSpec deep{4, 4, 2, 16};
    // Each spec breaks one condition of the direct path: its colour type, its interlacing or its
    // bit depth. A false from that path therefore does not mean a damaged file, as libpng decodes
    // the same bytes.
    for (const testing::PngSpec& spec : {grey, interlaced, deep}) {
        std::vector<std::uint8_t> out(64);
        EXPECT_FALSE(formats::png_decode_direct(testing::png(spec), {4, 4}, out));
        EXPECT_TRUE(formats::png_decode_libpng(testing::png(spec), {4, 4}, out));
    }
}

// The colour encodes the position, so a pixel that an interlacing pass puts in the wrong place
// shows up. The largest products are 12 x 19 = 228, 10 x 23 = 230 and 12 x 10 = 120, which fit a
// byte without wrapping, and alpha 255 leaves them unchanged by premultiplying.
TEST(Picture, InterlacedPngDecodesLikeThePlainOne) {
    testing::PngSpec spec{13, 11};
    for (std::uint32_t y = 0; y < spec.height; ++y) {
        for (std::uint32_t x = 0; x < spec.width; ++x) {
            spec.samples.insert(spec.samples.end(), {static_cast<std::uint8_t>(x * 19),
                                                     static_cast<std::uint8_t>(y * 23),
                                                     static_cast<std::uint8_t>(x * y), 255});
        }
    }
    const Pixmap plain = decode(testing::png(spec));
    // The samples stay the same; the flag alone changes the order in which the encoder stores
    // them.
    spec.interlaced = true;
    const Bytes interlaced_bytes = testing::png(spec);
    const Pixmap interlaced = decode(interlaced_bytes);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(interlaced);
    EXPECT_EQ(interlaced->pixels, plain->pixels);
    EXPECT_EQ(pixel(*interlaced, 12, 10), (std::array<int, 4>{12 * 19, 10 * 23, 120, 255}));
}

TEST(Picture, ProgressiveJpegMatchesTheBaselineOne) {
    NEED_CONVERT();
    const std::vector<std::string> gradient = {"-size", "40x30", "gradient:red-blue", "-quality",
                                               "95"};
    std::vector<std::string> progressive = gradient;
    progressive.insert(progressive.end(), {"-interlace", "JPEG"});
    const Pixmap baseline = decode(testing::convert("gradient.jpg", gradient));
    const Pixmap steps = decode(testing::convert("gradient-progressive.jpg", progressive));
    ASSERT_TRUE(baseline);
    ASSERT_TRUE(steps);
    // The top, middle and last rows of one column, enough to follow a gradient that runs from top
    // to bottom.
    for (std::uint32_t y : {0u, 15u, 29u}) {
        expect_near(pixel(*steps, 20, y), pixel(*baseline, 20, y), 4, "row " + std::to_string(y));
    }
    // Without these two checks a pair of equally flat pictures would pass the comparison above.
    EXPECT_GT(pixel(*baseline, 20, 0)[0], 200);   // red at the top
    EXPECT_GT(pixel(*baseline, 20, 29)[2], 200);  // blue at the bottom
}

// A height of 19 is no multiple of 8, so the interlacing passes, which step by 8, 8, 4 and 2 rows,
// end on uneven counts.
TEST(Picture, InterlacedGifDecodesLikeThePlainOne) {
    NEED_CONVERT();
    const std::vector<std::string> stripes = {"-size", "5x19", "gradient:red-blue", "-colors",
                                              "16"};
    std::vector<std::string> interlaced = stripes;
    interlaced.insert(interlaced.end(), {"-interlace", "GIF"});
    const Pixmap plain = decode(testing::convert("plain.gif", stripes));
    const Bytes interlaced_bytes = testing::convert("interlaced.gif", interlaced);
    ASSERT_FALSE(interlaced_bytes.empty());
    // The image descriptor's flags: bit 6 is interlacing.
    bool flagged = false;
    // Starts after the 6-byte signature and the 7-byte screen descriptor. An image descriptor is
    // 0x2c, then left, top, width and height in two bytes each, then the flags at offset 9.
    // Matching the width 5 and height 19 as well keeps a stray 0x2c in the colour table from being
    // taken for it.
    for (std::size_t i = 13; i + 9 < interlaced_bytes.size(); ++i) {
        if (interlaced_bytes[i] == 0x2c && interlaced_bytes[i + 5] == 5 &&
            interlaced_bytes[i + 7] == 19) {
            flagged = (interlaced_bytes[i + 9] & 0x40) != 0;
            break;
        }
    }
    // If the encoder had ignored the option, both files would be plain and the comparison would
    // prove nothing.
    ASSERT_TRUE(flagged) << "the file is not interlaced";
    const Pixmap steps = decode(interlaced_bytes);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->pixels, plain->pixels);
    // The first and last rows differ, so rows put back in the wrong order could not go unnoticed.
    EXPECT_NE(pixel(*plain, 2, 0), pixel(*plain, 2, 18));
}

TEST(Picture, JpegDecoderMemoryIsCapped) {
    NEED_CONVERT();
    // 4096 x 4096 at full chroma resolution: a baseline file decodes row by row, a
    // progressive one needs every coefficient kept (about 100 MB) and is refused.
    const std::vector<std::string> colour = {"-size", "4096x4096", "xc:rgb(200,100,50)",
                                             "-sampling-factor", "1x1"};
    std::vector<std::string> progressive = colour;
    progressive.insert(progressive.end(), {"-interlace", "JPEG"});
    // The budget is exactly 4096 x 4096, more than the page's own, so the pixel count refuses
    // neither file. The progressive one fails for its memory: 16,777,216 pixels x 3 components x 2
    // bytes are about 100 MB of coefficients.
    const Pixmap baseline = decode(testing::convert("big.jpg", colour), 16'777'216);
    ASSERT_TRUE(baseline);
    expect_near(centre(*baseline), {200, 100, 50, 255}, 3, "baseline");
    EXPECT_FALSE(decode(testing::convert("big-progressive.jpg", progressive), 16'777'216));
}

TEST(Picture, AnimationsShowTheirFirstFrame) {
    NEED_CONVERT();
    for (const char* name : {"animated.gif", "animated.webp"}) {
        // Two frames, red and then blue, so a decoder that went on to the last frame, or mixed
        // them, would miss the expected red.
        const Bytes bytes = testing::convert(
            name,
            {"-delay", "10", "-size", "12x12", "xc:rgb(255,0,0)", "xc:rgb(0,0,255)", "-loop", "0"});
        ASSERT_FALSE(bytes.empty()) << name;
        const Pixmap p = decode(bytes);
        ASSERT_TRUE(p) << name;
        EXPECT_EQ(p->width, 12u) << name;
        expect_near(centre(*p), {255, 0, 0, 255}, 2, name);
    }
    // A first frame smaller than the screen: the rest of the screen stays transparent.
    const Pixmap small = decode(testing::gif(4, 3, 2, 10, 20, 30));
    ASSERT_TRUE(small);
    EXPECT_EQ(pixel(*small, 0, 0), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(*small, 3, 2), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(Picture, EndlessGifFramesCostOnlyTheFirst) {
    // 400,000 frames (6 MB): only the first is ever read.
    const Pixmap p = decode(testing::gif(1, 1, 400'000, 1, 2, 3));
    ASSERT_TRUE(p);
    EXPECT_EQ(pixel(*p, 0, 0), (std::array<int, 4>{1, 2, 3, 255}));
}

// Both limits are inclusive: 4096 on a side is accepted and so is a picture of exactly the budget,
// 4096 x 4096 = 16,777,216. The pictures with a side of 4097 have just 4,097 pixels, so it is the
// side that refuses them and not the budget.
TEST(Picture, SideLimitsAndThePixelBudget) {
    const Bytes largest = testing::solid_png(4096, 4096, {1, 2, 3, 255});
    const Pixmap p = decode(largest, 16'777'216);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 4096u);
    EXPECT_EQ(pixel(*p, 4095, 4095), (std::array<int, 4>{1, 2, 3, 255}));
    EXPECT_FALSE(decode(largest, 16'777'215)) << "one pixel over the budget";
    EXPECT_FALSE(decode(largest)) << "more than a page's whole budget";
    EXPECT_FALSE(decode(testing::solid_png(4097, 1, {0, 0, 0, 255})));
    EXPECT_FALSE(decode(testing::solid_png(1, 4097, {0, 0, 0, 255})));
    const Bytes hundred = testing::solid_png(100, 100, {0, 0, 0, 255});
    // The same boundary away from the side limit: 100 x 100 is 10,000 pixels, accepted at that
    // budget and refused at one less.
    EXPECT_TRUE(decode(hundred, 10'000));
    EXPECT_FALSE(decode(hundred, 9'999));
}

TEST(Picture, LyingHeadersAllocateNothingLarge) {
    NEED_CONVERT();
    // Read before the first decode, so that the check at the end covers the growth over all the
    // cases together. At 65535 x 65535 a buffer of four bytes to a pixel would take about 17 GB.
    const long before = peak_kib();
    const Bytes small = testing::solid_png(2, 2, {5, 5, 5, 255});
    // The 3 x 3 claim is small enough for every limit, so it is refused for another reason: the
    // data runs out before the promised rows are filled.
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"PNG claiming 65535 x 65535", testing::with_png_size(small, 65535, 65535)},
        {"PNG claiming 2^31 - 1 wide", testing::with_png_size(small, 0x7fffffff, 1)},
        {"PNG claiming 0 x 2", testing::with_png_size(small, 0, 2)},
        {"PNG claiming 3 x 3 over 2 x 2 data", testing::with_png_size(small, 3, 3)},
        {"GIF claiming 65535 x 65535", testing::gif(65535, 65535, 1, 1, 1, 1)},
        {"GIF of zero size", testing::gif(0, 0, 1, 1, 1, 1)},
        {"GIF image outside its screen", testing::gif(1, 0, 1, 1, 1, 1)},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(decode(bytes)) << name;

    // JPEG and WebP headers patched to large sizes.
    Bytes jpeg = testing::convert("lie.jpg", {"-size", "8x8", "xc:white"});
    ASSERT_FALSE(jpeg.empty());
    // Walks byte by byte from just after the two-byte start marker to the first baseline frame
    // header. From the marker at i, the height is at i + 5 and the width at i + 7, high byte
    // first, and 0xffd0 is 65,488.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {  // SOF0: length, precision, height, width
            jpeg[i + 5] = 0xff, jpeg[i + 6] = 0xd0, jpeg[i + 7] = 0xff, jpeg[i + 8] = 0xd0;
            break;
        }
    }
    EXPECT_FALSE(decode(jpeg)) << "JPEG claiming 65488 x 65488";
    Bytes webp =
        testing::convert("lie.webp", {"-size", "8x8", "xc:white", "-define", "webp:lossless=true"});
    // The patch below writes up to index 24, so the file must have at least 25 bytes.
    ASSERT_GT(webp.size(), 25u);
    // VP8L: signature 0x2f at 20, then 14-bit width - 1 and height - 1.
    ASSERT_EQ(webp[20], 0x2f);
    // The two 14-bit fields fill 28 bits: three whole bytes and the low half of the fourth. With
    // every bit set each field is 16,383, which means a side of 16,384. The mask keeps the upper
    // four bits, which belong to other header fields.
    webp[21] = 0xff, webp[22] = 0xff, webp[23] = 0xff, webp[24] = (webp[24] & 0xf0) | 0x0f;
    EXPECT_FALSE(decode(webp)) << "WebP claiming 16384 x 16384";
    EXPECT_LT(peak_kib() - before, 16 * 1024) << "the peak memory grew by more than 16 MiB";
}

TEST(Picture, DamagedFilesGiveNothing) {
    NEED_CONVERT();
    const std::vector<std::string> photo = {"-size", "64x48", "plasma:fractal", "-seed", "3"};
    for (const char* name : {"damaged.png", "damaged.jpg", "damaged.gif", "damaged.webp"}) {
        const Bytes whole = testing::convert(name, photo);
        ASSERT_FALSE(whole.empty()) << name;
        // The whole file must decode first, or the refusals below could have a cause other than
        // the cut.
        ASSERT_TRUE(decode(whole)) << name;
        // Two cuts fall in the body of the file and two near its start. A partly decoded picture
        // does not count: the result is a whole picture or nothing.
        for (std::size_t cut :
             {whole.size() / 2, whole.size() * 3 / 4, std::size_t{12}, std::size_t{3}}) {
            const Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(cut));
            EXPECT_FALSE(decode(truncated)) << name << " cut at " << cut;
        }
    }
    // A PNG whose image data fails its checksum.
    Bytes png = testing::solid_png(16, 16, {9, 9, 9, 255});
    // Where the closing IEND chunk (12 bytes) directly follows the image data and its checksum (4
    // bytes), 20 from the end lies in the last four bytes of the compressed data. The header stays
    // intact, so the size checks pass and the decoder itself must refuse.
    png[png.size() - 20] ^= 0x55;
    EXPECT_FALSE(decode(png));
    // Garbage after each signature.
    for (const Bytes& signature : {Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'},
                                   Bytes{0xff, 0xd8, 0xff}, Bytes{'G', 'I', 'F', '8', '9', 'a'},
                                   Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}}) {
        Bytes garbage = signature;
        // A fixed formula in place of random numbers, so that a failure can be repeated; the cast
        // wraps the values to a byte.
        for (int i = 0; i < 200; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        EXPECT_FALSE(decode(garbage));
        // The bare signature is enough to choose a decoder but leaves it nothing to read.
        EXPECT_FALSE(decode(signature));
    }
    EXPECT_FALSE(decode(Bytes{}));
}

TEST(Picture, FormatsWithoutADecoderAreRefused) {
    NEED_CONVERT();
    // These are sound pictures, checked to be non-empty, so the refusal is due to the format and
    // not to damage.
    for (const char* name : {"refused.bmp", "refused.tiff"}) {
        const Bytes bytes = testing::convert(name, {"-size", "4x4", "xc:red"});
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_FALSE(decode(bytes)) << name;
    }
}

TEST(Picture, DecompressionBombsAreRefusedFromTheirHeader) {
    // 20,000 x 20,000 of zeros compresses to under a megabyte; the header alone refuses it.
    testing::PngSpec spec{20'000, 20'000, 0, 1};
    const Bytes bomb = testing::png(spec);
    ASSERT_FALSE(bomb.empty());
    // Read after the bomb is built, because the encoder's own memory use would otherwise count
    // against the decoder.
    const long before = peak_kib();
    EXPECT_FALSE(decode(bomb));
    EXPECT_LT(peak_kib() - before, 16 * 1024);
}

// SVG.

const std::string svg_open = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)";

// Copies the characters as they are, with no terminating zero and no check of the encoding, so a
// case can carry invalid UTF-8.
Bytes text_bytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Puts one rect inside the given number of groups, which themselves stand in the svg root. The
// rules accept 61 groups and refuse 62.
std::string nested_groups(int depth) {
    std::string s = svg_open;
    for (int i = 0; i < depth; ++i) s += "<g>";
    s += "<rect width='5' height='5'/>";
    for (int i = 0; i < depth; ++i) s += "</g>";
    return s + "</svg>";
}

// Puts the given number of empty rects side by side under one root, so the node count grows while
// the depth stays the same. The rules accept 4,094 rects and refuse 4,095.
std::string many_rects(int count) {
    std::string s = svg_open;
    for (int i = 0; i < count; ++i) s += "<rect/>";
    return s + "</svg>";
}

TEST(Picture, SvgRules) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> size;  // nothing: refused
    };
    // Each entity repeats the one before ten times, so d stands for 10,000 characters and the four
    // uses for 40,000. A bare document type with no entities is refused by a case of its own
    // below.
    const std::string billion_laughs =
        R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
        R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>)" +
        svg_open + "<desc>&d;&d;&d;&d;</desc></svg>";
    std::string padded = svg_open + "<!--";
    // The 9 is the length of the closing comment mark and svg tag that follow, so the text comes
    // to exactly 262,144 bytes, 256 KiB.
    padded += std::string(262'144 - padded.size() - 9, 'x');
    padded += "--></svg>";
    // Sizes round up to whole pixels: 100.2 gives 101, and 2048.5 gives 2049, past the limit of
    // 2048. A missing side follows from the view box: width 60 over a 30 x 12 box gives 60 x 12 /
    // 30 = 24, and height 6 gives 6 x 30 / 12 = 15. The space added in the last size case is still
    // valid XML, so the length alone refuses it.
    const std::vector<Case> cases = {
        {"shapes and gradients",
         svg_open + "<defs><linearGradient id='g'><stop offset='0' "
                    "stop-color='red'/></linearGradient></defs>"
                    "<g><path d='M0 0L5 5'/><circle r='2'/><ellipse rx='1' ry='2'/><line x2='3'/>"
                    "<polyline points='0,0 1,1'/><polygon points='0,0 1,1 "
                    "1,0'/><title>t</title><desc>d</desc>"
                    "<radialGradient id='r'/></g></svg>",
         std::pair{20u, 10u}},
        {"fractional size rounds up",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="100.2" height="50"/>)",
         std::pair{101u, 50u}},
        {"width and a view box",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" viewBox="0 0 30 12"/>)",
         std::pair{60u, 24u}},
        {"height and a view box",
         R"(<svg xmlns="http://www.w3.org/2000/svg" height="6" viewBox="0 0 30 12"/>)",
         std::pair{15u, 6u}},
        {"view box only", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 12"/>)",
         std::pair{30u, 12u}},
        {"2048 wide", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="1"/>)",
         std::pair{2048u, 1u}},
        {"2049 wide", R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048.5" height="1"/>)",
         std::nullopt},
        {"zero size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="10"/>)",
         std::nullopt},
        {"negative size", R"(<svg xmlns="http://www.w3.org/2000/svg" width="-5" height="10"/>)",
         std::nullopt},
        {"script", svg_open + "<script>alert(1)</script></svg>", std::nullopt},
        {"text", svg_open + "<text>hi</text></svg>", std::nullopt},
        {"image", svg_open + "<image width='5' height='5'/></svg>", std::nullopt},
        {"use", svg_open + "<use/></svg>", std::nullopt},
        {"foreignObject", svg_open + "<foreignObject/></svg>", std::nullopt},
        {"style element", svg_open + "<style>rect{fill:red}</style></svg>", std::nullopt},
        {"an element deep inside", svg_open + "<g><g><a/></g></g></svg>", std::nullopt},
        {"xlink:href",
         R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="5" height="5">)"
         R"(<linearGradient id="a" xlink:href="#b"/></svg>)",
         std::nullopt},
        {"plain href", svg_open + "<linearGradient href='#b'/></svg>", std::nullopt},
        {"filter attribute", svg_open + "<rect filter='url(#f)'/></svg>", std::nullopt},
        {"mask attribute", svg_open + "<g mask='url(#m)'/></svg>", std::nullopt},
        {"document type",
         R"(<!DOCTYPE svg><svg xmlns="http://www.w3.org/2000/svg" width="5" height="5"/>)",
         std::nullopt},
        {"billion laughs", billion_laughs, std::nullopt},
        {"root outside the SVG namespace", R"(<svg width="5" height="5"/>)", std::nullopt},
        {"root not svg", R"(<g xmlns="http://www.w3.org/2000/svg"/>)", std::nullopt},
        {"62 nested groups (63 ancestors)", nested_groups(61), std::pair{20u, 10u}},
        {"63 nested groups (64 ancestors)", nested_groups(62), std::nullopt},
        {"4096 nodes", many_rects(4094), std::pair{20u, 10u}},
        {"4097 nodes", many_rects(4095), std::nullopt},
        {"exactly 256 KiB", padded, std::pair{20u, 10u}},
        {"over 256 KiB", padded + " ", std::nullopt},
        {"plain text", "hello, this is not a picture", std::nullopt},
        {"unclosed XML", svg_open + "<g>", std::nullopt},
        {"invalid UTF-8", svg_open + "<desc>\xff\xfe</desc></svg>", std::nullopt},
        {"undefined entity", svg_open + "<desc>&nope;</desc></svg>", std::nullopt},
    };
    // Guards the arithmetic above: if the opening tag changed and the padding did not follow, the
    // two boundary cases would test nothing.
    ASSERT_EQ(padded.size(), 262'144u);
    for (const Case& c : cases) {
        const Pixmap p = decode(text_bytes(c.text));
        if (!c.size) {
            EXPECT_FALSE(p) << c.name;
            continue;
        }
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->width, c.size->first) << c.name;
        EXPECT_EQ(p->height, c.size->second) << c.name;
    }
}

// The picture is 101 pixels wide, but the two rects end at 100, so the last column stays clear. In
// #ff000080 the alpha is 0x80 = 128, and red premultiplied by it is 128 as well.
TEST(Picture, SvgIsDrawnAtItsOwnSizeIntoTransparentPixels) {
    const Pixmap p = decode(text_bytes(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="100.2" height="50">)"
        R"(<rect width="50" height="50" fill="#0000ff"/><rect x="50" width="50" height="50" fill="#ff000080"/></svg>)"));
    ASSERT_TRUE(p);
    EXPECT_EQ(pixel(*p, 25, 25), (std::array<int, 4>{0, 0, 255, 255}));
    expect_near(pixel(*p, 75, 25), {128, 0, 0, 128}, 1, "half-transparent red, premultiplied");
    EXPECT_EQ(pixel(*p, 100, 25), (std::array<int, 4>{0, 0, 0, 0}))
        << "the sliver past 100.2 is empty";
    // A view box maps onto the stated size.
    const Pixmap scaled = decode(text_bytes(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 4 4">)"
        R"(<rect x="2" width="2" height="4" fill="lime"/></svg>)"));
    ASSERT_TRUE(scaled);
    // The view box is 4 units across 40 pixels, ten pixels to a unit, so the rect at x = 2 begins
    // at pixel 20: column 10 is clear and column 30 is lime.
    EXPECT_EQ(pixel(*scaled, 10, 20), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*scaled, 30, 20), (std::array<int, 4>{0, 255, 0, 255}));
    // The budget counts the whole pixels.
    const Bytes square =
        text_bytes(R"(<svg xmlns="http://www.w3.org/2000/svg" width="99.5" height="100"/>)");
    EXPECT_TRUE(decode(square, 10'000));
    // The width 99.5 counts as 100, which makes 10,000 pixels. The unrounded area of 9,950 would
    // have fitted this budget, so the refusal shows that the rounded size is charged.
    EXPECT_FALSE(decode(square, 9'999));
}

TEST(Picture, HugePathDataStaysWithinTheLimits) {
    std::string d = "M0 0";
    // Grows the path to about 250,000 characters, which with the tags around it stays below the
    // 262,144 bytes allowed. It is a single element, so the limits on nodes and depth play no
    // part. Many of the points fall outside the 20 x 10 picture, whose size they must not change.
    while (d.size() < 250'000)
        d += " L" + std::to_string(d.size() % 97) + " " + std::to_string(d.size() % 89);
    const Pixmap p = decode(text_bytes(svg_open + "<path d='" + d + "'/></svg>"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 20u);
}

}  // namespace
}  // namespace tavnor::app
