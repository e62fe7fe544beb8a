// Start-up artwork: cutting the icon sheet, rendering the gear from SVG, and the
// errors both report when their input is wrong.
#include "app/shell/artwork.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/shell/embedded_assets.h"

namespace tavnor::shell {
namespace {

namespace fs = std::filesystem;

// A PNG of the given size whose pixel (x, y) is opaque (x % 256, x / 256, y, 255).
std::vector<std::uint8_t> striped_png(std::uint32_t width, std::uint32_t height) {
    // The checks in this helper are EXPECT because gtest's ASSERT macros return without a value
    // and so do not compile in a function that returns one.
    auto frame = render::Frame::create(width, height);
    EXPECT_TRUE(frame.has_value());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = frame->pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            // A sheet is wider than one byte can count, so x takes two channels: column 1151 is
            // stored as 127 and 4, since 4 × 256 + 127 = 1151. One byte is enough for y while the
            // height stays within 256.
            p[0] = static_cast<std::uint8_t>(x % 256);
            p[1] = static_cast<std::uint8_t>(x / 256);
            p[2] = static_cast<std::uint8_t>(y);
            p[3] = 255;
        }
    }
    // The process id keeps test processes running side by side from overwriting each other's file.
    const fs::path path =
        fs::temp_directory_path() / ("tavnor-sheet-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(frame->save_png(path).has_value());
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    // The bytes are already in memory, and POSIX lets a file be removed while the stream still has
    // it open.
    fs::remove(path);
    return png;
}

TEST(IconSheet, CutsEighteenSquaresLeftToRight) {
    // 1152 is 18 × 64, so the sheet holds the icons with no column to spare.
    auto icons = cut_icon_sheet(striped_png(1152, 64));
    ASSERT_TRUE(icons.has_value()) << icons.error().debug();
    ASSERT_EQ(icons->size(), 18u);
    for (const std::size_t i : {0u, 9u, 17u}) {
        const render::Frame& icon = (*icons)[i];
        ASSERT_EQ(icon.width, 64u);
        ASSERT_EQ(icon.height, 64u);
        // The last column of icon i, where a cut that is off by one shows up. For icon 9 it is 9 ×
        // 64 + 63 = 639, stored as 127 and 2.
        const std::uint32_t x = static_cast<std::uint32_t>(i) * 64 + 63;
        const std::uint8_t* p = icon.pixel(63, 40);
        EXPECT_EQ(p[0], x % 256) << i;
        EXPECT_EQ(p[1], x / 256) << i;
        EXPECT_EQ(p[2], 40) << i;
    }
}

TEST(IconSheet, TooSmallOrUnreadableSheetsFail) {
    // One column short, one row short, and a sheet with room for a single icon.
    for (const auto& [width, height] :
         {std::pair{1151u, 64u}, std::pair{1152u, 63u}, std::pair{64u, 64u}}) {
        auto icons = cut_icon_sheet(striped_png(width, height));
        ASSERT_FALSE(icons.has_value()) << width << "x" << height;
        // The escaped quotes belong to the expected value: debug() gives the message in quotes.
        EXPECT_EQ(icons.error().debug(), "\"icon missing\"");
    }
    // The signature of another picture format with no picture after it. The test asks for a
    // failure here but not for a particular message.
    const std::uint8_t not_png[] = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_FALSE(cut_icon_sheet(not_png).has_value());
}

TEST(IconSheet, TheProgramsOwnSheetAndBackdropDecode) {
    auto icons = cut_icon_sheet(embedded(assets::icon_sheet_png, assets::icon_sheet_png_size));
    ASSERT_TRUE(icons.has_value());
    EXPECT_EQ(icons->size(), 18u);
    auto backdrop = decode_picture(embedded(assets::backdrop_png, assets::backdrop_png_size));
    ASSERT_TRUE(backdrop.has_value());
    EXPECT_EQ(backdrop->width, 1600u);
    EXPECT_EQ(backdrop->height, 960u);
}

TEST(Gear, StrokesInTheIconColourOnATransparentSquare) {
    const std::string_view svg(reinterpret_cast<const char*>(assets::settings_svg),
                               assets::settings_svg_size);
    // Guards the colour checks below: they show that render_gear supplies the colour as long as
    // the SVG leaves it open.
    ASSERT_NE(svg.find("currentColor"), std::string_view::npos);
    auto gear = render_gear(svg);
    ASSERT_TRUE(gear.has_value()) << gear.error().debug();
    ASSERT_EQ(gear->width, 48u);
    ASSERT_EQ(gear->height, 48u);
    EXPECT_EQ(gear->pixel(0, 0)[3], 0);
    EXPECT_EQ(gear->pixel(24, 24)[3], 0) << "the hub is hollow";
    // The inner circle (radius 3 around the centre, 2 wide) at scale 2: solid stroke
    // at radius 6 pixels.
    const std::uint8_t* stroke = gear->pixel(24 + 6, 24);
    // The stroke covers radius 2 to 4 in SVG units, 4 to 8 pixels at scale 2. Radius 6 is its
    // middle, clear of the antialiased edges, so alpha is full and the colour exact.
    EXPECT_EQ(stroke[3], 255);
    EXPECT_EQ(stroke[0], 0xde);
    EXPECT_EQ(stroke[1], 0xd5);
    EXPECT_EQ(stroke[2], 0xf5);
}

// The program draws the gear the build stored; it must be the very pixels render_gear
// gives for the program's SVG here.
TEST(Gear, TheStoredGearIsTheRenderedOne) {
    const std::string_view svg(reinterpret_cast<const char*>(assets::settings_svg),
                               assets::settings_svg_size);
    auto rendered = render_gear(svg);
    auto stored = prerendered_gear();
    ASSERT_TRUE(rendered.has_value()) << rendered.error().debug();
    ASSERT_TRUE(stored.has_value()) << stored.error().debug();
    EXPECT_EQ(stored->width, rendered->width);
    EXPECT_EQ(stored->height, rendered->height);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two buffers of thousands of
    // bytes.
    EXPECT_TRUE(stored->pixels == rendered->pixels);
}

TEST(Gear, AnSvgThatCannotBeParsedIsTheStartUpError) {
    // An unfinished tag, text without markup, and no input at all.
    for (const std::string_view broken : {"<svg", "not xml at all", ""}) {
        auto gear = render_gear(broken);
        ASSERT_FALSE(gear.has_value()) << broken;
        EXPECT_FALSE(gear.error().text().empty());
    }
}

}  // namespace
}  // namespace tavnor::shell
