// Hostile command lists end in their error or draw within bounds: never a
// crash, a hang or unbounded memory.
#include <gtest/gtest.h>

#include <random>

#include "render/embedded_fonts.h"
#include "render_test_support.h"

namespace tavnor::render {
namespace {

using testing::fill;
using testing::standard_renderer;
using testing::text;

TEST(BadInput, ExtremeButValidGeometryDraws) {
    const auto image = std::make_shared<const Frame>(Frame::create(3, 3).value());
    const std::vector<Command> commands = {
        fill(-1'000'000, -1'000'000, 1'000'000, 1'000'000, {1, 2, 3, 255}, 1'000'000),
        fill(-500'000, -500'000, 1'000'000, 1'000'000, {9, 9, 9, 255}, 300'000),
        fill(0.25f, 0.25f, 1e-7f, 1e-7f, {255, 0, 0, 255}, 1e-8f),
        Command::Image{image, {-1'000'000, -1'000'000, 1'000'000, 1'000'000}},
        Command::Image{image, {-500'000, 3, 1'000'000, 0.001f}},
        Command::PushClip{{-1'000'000, -1'000'000, 1'000'000, 1'000'000}},
        fill(0, 0, 10, 10, {255, 0, 0, 255}, 3),
        Command::PopClip{},
        text("far away", -1e30f, 1e-30f, 256),
        text("far below", 0, 1e30f, 16),
    };
    auto frame = standard_renderer().render(64, 64, commands);
    ASSERT_TRUE(frame) << frame.error();
    // The half-million-pixel square with its huge corners covers the frame.
    EXPECT_EQ(frame->pixel(32, 32)[0], 9);
}

TEST(BadInput, LargestFrameTakesAFullPage) {
    auto frame = standard_renderer().render(
        8192, 2048,
        {fill(0, 0, 8192, 2048, {255, 255, 255, 255}), text("corner", 8150, 2030, 16),
         testing::push_clip(100.5f, 100.5f, 8000, 1800), fill(0, 0, 8192, 2048, {0, 0, 0, 128}, 20),
         testing::pop_clip()});
    ASSERT_TRUE(frame) << frame.error();
    EXPECT_EQ(frame->pixels.size(), std::size_t{8192} * 2048 * 4);
}

TEST(BadInput, MalformedAndRepetitiveTextStaysWithinItsBudget) {
    std::mt19937 random(7);
    std::string noise(90'000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string line_feeds(99'000, '\n');
    std::string marks = "a";
    for (int i = 0; i < 5'000; ++i) marks += "\xCC\x81";  // combining acute accents on one letter
    auto frame = standard_renderer().render(
        200, 100, {text(noise, 0, 0, 12), text(line_feeds, 0, 0, 12), text(marks, 10, 50, 30)});
    EXPECT_FALSE(frame);  // 90,000 + 99,000 characters exceed the frame's budget
    EXPECT_EQ(frame.error(), ErrorKind::TextLimit);
    for (const Command& c :
         {text(noise, 0, 0, 12), text(line_feeds, 0, 0, 12), text(marks, 10, 50, 30)}) {
        EXPECT_TRUE(standard_renderer().render(200, 100, {c}));
    }
}

TEST(BadInput, FontDataThatIsNotAFont) {
    const std::vector<std::uint8_t> garbage(1000, 0xAB);
    auto renderer = Renderer::create(garbage);
    ASSERT_FALSE(renderer);
    EXPECT_EQ(renderer.error(), ErrorKind::Font);
    EXPECT_EQ(Renderer::create({}).error(), ErrorKind::Font);

    // A bad fallback is refused and leaves the list as it was.
    auto primary = Renderer::create({assets::dejavu_sans, assets::dejavu_sans_size}).value();
    const auto bad = std::make_shared<const std::vector<std::uint8_t>>(garbage);
    EXPECT_EQ(primary.add_font(bad).error(), ErrorKind::Font);
    EXPECT_EQ(primary.add_font(nullptr).error(), ErrorKind::Font);
    // A face that the collection does not have.
    const auto dejavu = std::make_shared<const std::vector<std::uint8_t>>(
        assets::dejavu_sans, assets::dejavu_sans + assets::dejavu_sans_size);
    EXPECT_EQ(primary.add_font(dejavu, 3).error(), ErrorKind::Font);
    EXPECT_EQ(primary.font_count(), 1u);
    EXPECT_TRUE(primary.add_font(dejavu, 0));
    EXPECT_EQ(primary.font_count(), 2u);
}

TEST(ShapeMasks, SameShapeDrawsTheSameWhereverItLandsWholePixels) {
    // A fresh renderer draws the shape at one place; a warmed one at another,
    // moved by whole pixels: the pixels must match after the move.
    const Color blue{30, 90, 200, 200};
    auto fresh = Renderer::create({assets::dejavu_sans, assets::dejavu_sans_size}).value();
    auto a = fresh.render(60, 60, {fill(3.3f, 4.7f, 20.5f, 13.25f, blue, 5)});
    auto b = standard_renderer().render(60, 60,
                                        {fill(33.3f, 34.7f, 20.5f, 13.25f, blue, 5),
                                         fill(33.3f, 34.7f, 20.5f, 13.25f, {0, 0, 0, 0}, 5)});
    auto c = standard_renderer().render(60, 60, {fill(33.3f, 34.7f, 20.5f, 13.25f, blue, 5)});
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->pixels, c->pixels);
    for (std::uint32_t y = 0; y < 30; ++y) {
        for (std::uint32_t x = 0; x < 30; ++x) {
            const std::uint8_t* pa = a->pixel(x, y);
            const std::uint8_t* pc = c->pixel(x + 30, y + 30);
            ASSERT_TRUE(std::equal(pa, pa + 4, pc)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace tavnor::render
