// Reference-image checks where pixels are the product: shapes, clips, images and
// text drawn with the embedded font only, so they do not depend on installed fonts.
#include <gtest/gtest.h>

#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::fill;
using testing::matches_reference;
using testing::pop_clip;
using testing::push_clip;
using testing::text;

// The 4 x 4 image alternates two opaque colours at each pixel, so a change in scaling or sampling
// shows up across the whole drawn image.
std::shared_ptr<const Frame> checker_image() {
    Frame image = Frame::create(4, 4).value();
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            // Rows follow each other without padding at four bytes a pixel: x = 1, y = 2 starts at
            // byte (2 * 4 + 1) * 4 = 36.
            std::uint8_t* p = image.pixels.data() + (y * 4 + x) * 4;
            const bool dark = (x + y) % 2;
            p[0] = dark ? 20 : 240, p[1] = dark ? 40 : 200, p[2] = dark ? 120 : 60, p[3] = 255;
        }
    }
    // Pixels are premultiplied, so the colour is halved along with alpha: 240, 200, 60 becomes
    // 120, 100, 30 at alpha 128.
    image.pixels[3] = 128, image.pixels[0] = 120, image.pixels[1] = 100,
    image.pixels[2] = 30;  // half-transparent corner
    return std::make_shared<const Frame>(std::move(image));
}

TEST(Pixels, ShapesClipsAndImages) {
    const auto image = checker_image();
    // Order matters: the opaque backdrop comes first so that translucent edges blend onto a known
    // colour, and the last image follows the pop so that it is drawn unclipped.
    const std::vector<Command> commands = {
        fill(0, 0, 160, 100, {250, 250, 250, 255}),
        fill(6.5f, 6.25f, 60, 24, {30, 90, 200, 255}, 12),
        fill(80, 6, 70, 30, {200, 30, 30, 160}, 6),
        push_clip(10.5f, 40.5f, 65.25f, 50),
        fill(0, 35, 120, 30, {20, 160, 60, 255}, 9),  // straddles the fractional clip
        Command::Image{image, {30, 50, 80, 60}},      // half outside the clip
        pop_clip(),
        Command::Image{image, {100.5f, 50.5f, 50, 40}},
    };
    auto frame = testing::primary_only_renderer().render(160, 100, commands);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches_reference(*frame, "shapes-clips-images"));
}

TEST(Pixels, TextRunsSizesAndClips) {
    // The clip spans 20.5 to 120.5 across and 44 to 64 down, while its text starts at 2, 42, so
    // glyphs are cut at the left and the top too. The final character is Chinese, which an
    // installed fallback font could draw differently on each machine.
    const std::vector<Command> commands = {
        fill(0, 0, 220, 90, {255, 255, 255, 255}),
        text("AVATAR fi ffl Wo 0123", 4, 2, 16),
        text("Kerning: To Va", 4.4f, 22.6f, 13.5f, {180, 20, 20, 255}),
        push_clip(20.5f, 44, 100, 20),
        text("clipped both sides ~~~", 2, 42, 18, {20, 20, 160, 200}),
        pop_clip(),
        text("two\nlines 中", 130, 44, 12),
    };
    auto frame = testing::primary_only_renderer().render(220, 90, commands);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(matches_reference(*frame, "text-runs-sizes-clips"));
}

}  // namespace
}  // namespace tavnor::render
