// The rasteriser's checks and their order, rectangles, images and the blend.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/glyph_blend.h"
#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::fill;
using testing::standard_renderer;

constexpr Color red{255, 0, 0, 255};
// Draws nothing, so an error for a command in this colour shows that the check runs even where no
// pixel would change.
constexpr Color clear{0, 0, 0, 0};
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::expected<Frame, Error> render(std::uint32_t w, std::uint32_t h,
                                   const std::vector<Command>& commands) {
    return standard_renderer().render(w, h, commands);
}

// Copies the four bytes into an array, so that a test can compare a whole pixel at once. The
// position must lie inside the frame.
std::array<std::uint8_t, 4> at(const Frame& f, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = f.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(Rasteriser, FrameSizeLimits) {
    // Each side may reach 8192 and the area 16,777,216 pixels, both inclusive. 8192 x 2048 and
    // 4096 x 4096 meet the area exactly, and 4097 x 4096 is 4,096 pixels over it.
    struct Case {
        std::uint32_t w, h;
        bool ok;
    } cases[] = {{1, 1, true},        {0, 10, false},     {10, 0, false},
                 {8193, 1, false},    {1, 8193, false},   {8192, 2048, true},
                 {8192, 2049, false}, {4096, 4096, true}, {4097, 4096, false}};
    for (const Case& c : cases) {
        auto frame = render(c.w, c.h, {});
        EXPECT_EQ(frame.has_value(), c.ok) << c.w << "x" << c.h;
        // error() may be called only when there is no frame, so a wrongly accepted size is
        // reported by the check above and skipped here.
        if (!c.ok && !frame) {
            EXPECT_EQ(frame.error(), ErrorKind::Dimensions);
        }
        if (frame) {
            EXPECT_EQ(frame->pixels.size(), std::size_t{c.w} * c.h * 4);
        }
    }
}

TEST(Rasteriser, EmptyListGivesTransparentFrame) {
    auto frame = render(7, 5, {});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->width, 7u);
    EXPECT_EQ(frame->height, 5u);
    for (std::uint8_t b : frame->pixels) ASSERT_EQ(b, 0);
}

TEST(Rasteriser, CommandLimitComesAfterSizeAndBeforeDrawing) {
    // The limit is inclusive, and fills that draw nothing count towards it.
    std::vector<Command> commands(max_commands, fill(0, 0, 1, 1, clear));
    EXPECT_TRUE(render(4, 4, commands));
    commands.push_back(fill(0, 0, 1, 1, clear));
    EXPECT_EQ(render(4, 4, commands).error(), ErrorKind::CommandLimit);
    // The list is still one command too long, so this shows that the frame size is checked first.
    EXPECT_EQ(render(0, 4, commands).error(), ErrorKind::Dimensions);
    // Counted before any command is looked at: a bad first command does not win.
    commands.front() = fill(nan, 0, 1, 1, red);
    EXPECT_EQ(render(4, 4, commands).error(), ErrorKind::CommandLimit);
}

TEST(Rasteriser, GeometryCheckComesBeforeTransparency) {
    // The values cover a negative size, NaN, infinity, and positions and sizes beyond 1,000,000 in
    // either direction.
    const Rect bad[] = {{0, 0, -1, 10},  {nan, 0, 10, 10},      {2'000'000, 0, 10, 10},
                        {0, 0, 10, inf}, {0, -1'000'001, 1, 1}, {0, 0, 1e7f, 1}};
    for (const Rect& r : bad) {
        // If invisible fills were skipped before the geometry check, the clear colour would let
        // these rectangles pass.
        for (const Color color : {red, clear}) {
            auto frame = render(4, 4, {Command::Rect{r, color, 0}});
            ASSERT_FALSE(frame) << r.x << " " << r.y << " " << r.width << " " << r.height;
            EXPECT_EQ(frame.error(), ErrorKind::Geometry);
        }
        // A missing image with a good rectangle is not an error, as DegenerateImagesDrawNothing
        // shows, so the geometry has to be checked before the image.
        EXPECT_EQ(render(4, 4, {Command::Image{nullptr, r}}).error(), ErrorKind::Geometry);
        // The pop keeps the stack balanced and leaves the rectangle as the only possible error.
        EXPECT_EQ(render(4, 4, {Command::PushClip{r}, testing::pop_clip()}).error(),
                  ErrorKind::Geometry);
    }
    for (float radius : {nan, -1.0f, inf}) {
        EXPECT_EQ(render(4, 4, {fill(0, 0, 2, 2, clear, radius)}).error(), ErrorKind::Geometry)
            << radius;
    }
    // The limit itself and zero sizes are accepted.
    EXPECT_TRUE(render(4, 4, {fill(-1'000'000, 0, 1'000'000, 0, red, 1'000'000)}));
}

TEST(Rasteriser, FirstErrorDiscardsTheFrame) {
    // The second command has a negative width and the third pops an empty stack. Geometry is
    // expected because the commands are taken in order, and the valid first fill does not save the
    // frame.
    auto frame = render(4, 4, {fill(0, 0, 4, 4, red), fill(0, 0, -1, 1, red), testing::pop_clip()});
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error(), ErrorKind::Geometry);
}

TEST(Rasteriser, OpaqueFillReplacesWhateverIsBelow) {
    // Translucent, empty and opaque backgrounds: an opaque fill must leave no trace of any of
    // them.
    const Color below[] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {200, 100, 50, 255}};
    for (const Color& c : below) {
        auto frame = render(6, 6, {fill(0, 0, 6, 6, c), fill(1, 1, 4, 4, {12, 34, 56, 255})});
        ASSERT_TRUE(frame);
        EXPECT_EQ(at(*frame, 2, 2), (std::array<std::uint8_t, 4>{12, 34, 56, 255}));
    }
}

TEST(Rasteriser, TranslucentFillIsPremultiplied) {
    auto frame = render(2, 2, {fill(0, 0, 2, 2, {255, 0, 0, 128})});
    ASSERT_TRUE(frame);
    // Full red at alpha 128 is stored as 255 * 128 / 255 = 128.
    EXPECT_EQ(at(*frame, 1, 1), (std::array<std::uint8_t, 4>{128, 0, 0, 128}));
}

TEST(Rasteriser, OversizedRadiusMakesACapsule) {
    // The radius is held to half the shorter side, here 20 / 2 = 10, so asking for 50 must give
    // the same pixels as asking for 10.
    auto capsule = render(100, 20, {fill(0, 0, 100, 20, red, 50)});
    auto radius10 = render(100, 20, {fill(0, 0, 100, 20, red, 10)});
    auto square = render(100, 20, {fill(0, 0, 100, 20, red, 0)});
    ASSERT_TRUE(capsule && radius10 && square);
    EXPECT_EQ(capsule->pixels, radius10->pixels);
    EXPECT_NE(capsule->pixels, square->pixels);
    EXPECT_EQ(at(*capsule, 0, 0)[3], 0);      // the corner is cut away
    EXPECT_EQ(at(*capsule, 50, 10)[3], 255);  // the middle is full
    EXPECT_GT(at(*capsule, 1, 10)[3], 128);   // the round ends reach the sides at mid-height
}

TEST(Rasteriser, RectStraddlingAClipIsCutAtTheClip) {
    // The clip's edge at x = 10.5 half-covers column 10.
    auto frame =
        render(20, 10,
               {testing::push_clip(0, 0, 10.5f, 10), fill(5, 0, 10, 10, red), testing::pop_clip()});
    ASSERT_TRUE(frame);
    EXPECT_EQ(at(*frame, 9, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // Half coverage is 255 * 0.5 = 127.5, and the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(at(*frame, 10, 5)[3], 128, 1);
    EXPECT_EQ(at(*frame, 11, 5)[3], 0);
    EXPECT_EQ(at(*frame, 4, 5)[3], 0);
}

TEST(Rasteriser, RoundedRectStraddlingAClipKeepsItsCorners) {
    // The rectangle spans 2 to 18 and the clip cuts it at 10. Rounding the visible piece instead
    // of the whole shape would put false corners next to x = 10.
    const std::vector<Command> whole = {fill(2, 2, 16, 16, red, 6)};
    const std::vector<Command> clipped = {testing::push_clip(0, 0, 10, 20),
                                          fill(2, 2, 16, 16, red, 6), testing::pop_clip()};
    auto a = render(20, 20, whole);
    auto b = render(20, 20, clipped);
    ASSERT_TRUE(a && b);
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            // The clip ends on a whole pixel, so no column is partly covered and the left half can
            // be compared exactly.
            if (x < 10) {
                EXPECT_EQ(at(*a, x, y), at(*b, x, y)) << x << "," << y;
            } else {
                EXPECT_EQ(at(*b, x, y)[3], 0) << x << "," << y;
            }
        }
    }
}

// Both pixels are opaque, so their premultiplied and straight values are the same.
std::shared_ptr<const Frame> two_pixel_image() {
    auto image = Frame::create(2, 1).value();
    const std::uint8_t bytes[] = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
    std::copy(std::begin(bytes), std::end(bytes), image.pixels.begin());
    return std::make_shared<const Frame>(std::move(image));
}

TEST(Rasteriser, ImageIsScaledBilinearWithPaddedEdges) {
    // Each source pixel becomes 10 wide, with its centre at x = 5 or x = 15. Blending happens
    // between those centres, and outside them the edge colour is repeated.
    auto frame = render(20, 10, {Command::Image{two_pixel_image(), {0, 0, 20, 10}}});
    ASSERT_TRUE(frame);
    // The outer quarters pad the edge pixels; the middle blends them.
    EXPECT_EQ(at(*frame, 1, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(*frame, 18, 5), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    const auto middle = at(*frame, 10, 5);
    // The centre of column 10 is 10.5, which is (10.5 - 5) / 10 = 0.55 of the way to blue. That
    // gives red 0.45 * 255, about 115, and blue 0.55 * 255, about 140. The tolerance leaves room
    // for the scaler's coarser steps.
    EXPECT_NEAR(middle[0], 115, 15);
    EXPECT_NEAR(middle[2], 140, 15);
    EXPECT_EQ(middle[3], 255);
}

TEST(Rasteriser, ImageHalfOutsideTheClipKeepsTheFullScale) {
    const auto image = two_pixel_image();
    auto whole = render(20, 10, {Command::Image{image, {0, 0, 20, 10}}});
    // The clip shows only the left half. Fitting the image to the visible part would squeeze both
    // colours into it and differ from the whole drawing.
    auto clipped = render(20, 10,
                          {testing::push_clip(0, 0, 10, 10), Command::Image{image, {0, 0, 20, 10}},
                           testing::pop_clip()});
    ASSERT_TRUE(whole && clipped);
    for (std::uint32_t y = 0; y < 10; ++y) {
        for (std::uint32_t x = 0; x < 20; ++x) {
            if (x < 10) {
                // Same scale; cairo's bilinear steps may round a level or two differently
                // when the filled span starts elsewhere.
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(at(*clipped, x, y)[c], at(*whole, x, y)[c], 3) << x << "," << y;
            } else {
                EXPECT_EQ(at(*clipped, x, y)[3], 0) << x << "," << y;
            }
        }
    }
}

TEST(Rasteriser, DegenerateImagesDrawNothing) {
    // A 4 x 4 frame needs 64 bytes of pixels, so reading by its width and height would run past
    // the empty buffer.
    auto broken = std::make_shared<Frame>();
    broken->width = 4;
    broken->height = 4;  // but no pixels
    // All three rectangles pass the geometry check, so the render must succeed and leave the frame
    // untouched instead of reporting an error.
    auto frame =
        render(8, 8,
               {Command::Image{broken, {0, 0, 8, 8}}, Command::Image{nullptr, {0, 0, 8, 8}},
                Command::Image{two_pixel_image(), {0, 0, 1e-9f, 8}}});
    ASSERT_TRUE(frame);
    for (std::uint8_t b : frame->pixels) ASSERT_EQ(b, 0);
}

TEST(GlyphBlend, IntegerFormula) {
    // The before and after pixels are premultiplied, while the colour is straight and is scaled by
    // its alpha and the coverage.
    struct Case {
        Color color;
        std::uint32_t coverage;
        std::array<std::uint8_t, 4> before, after;
    } cases[] = {
        // Opaque colour at full coverage gives that colour whatever was there.
        {{12, 34, 56, 255}, 255, {0, 0, 0, 0}, {12, 34, 56, 255}},
        {{12, 34, 56, 255}, 255, {200, 100, 50, 255}, {12, 34, 56, 255}},
        {{12, 34, 56, 255}, 255, {7, 7, 7, 9}, {12, 34, 56, 255}},
        // Transparent colour or no coverage changes nothing.
        {{255, 255, 255, 0}, 255, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{255, 255, 255, 255}, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        // alpha = 255 * 128 / 255 = 128; r = (128 * 255 + 127 * 0 + 127) / 255 = 128.
        {{255, 0, 0, 255}, 128, {0, 0, 0, 0}, {128, 0, 0, 128}},
        // alpha = 128 * 200 / 255 = 100; r = (100*255 + 155*40 + 127)/255 = 124, a = 100 +
        // (155*255+127)/255 = 255.
        {{255, 0, 0, 128}, 200, {40, 40, 40, 255}, {124, 24, 24, 255}},
    };
    for (const Case& c : cases) {
        // The blend writes in place, so it works on a copy of the expected starting pixel.
        auto pixel = c.before;
        blend_coverage(pixel.data(), c.color, c.coverage);
        EXPECT_EQ(pixel, c.after) << int(c.color.a) << " " << c.coverage;
    }
}

TEST(GlyphBlend, ClipAdmitsPixelsByTheirCentres) {
    // The upper bounds are exclusive: columns 0 to 8 and rows 1 to 3 are admitted. The 100 x 100
    // frame is larger than the clip, so it does not limit the result.
    const PixelBounds b = pixels_in_clip({0.5f, 1.4f, 9.0f, 2.2f}, 100, 100);
    EXPECT_EQ(b.x0, 0);  // centre 0.5 lies on the inclusive left edge
    EXPECT_EQ(b.x1, 9);  // centre 9.5 lies on the exclusive right edge
    EXPECT_EQ(b.y0, 1);
    EXPECT_EQ(b.y1, 4);  // centres 1.5, 2.5 and 3.5 lie in [1.4, 3.6)
}

}  // namespace
}  // namespace tavnor::render
