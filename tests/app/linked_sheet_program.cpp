// `tavnor --render out.png page.html` for a page whose only style is a sheet linked
// beside it: the sheet's colours are drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/frame.h"
#include "support/process.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;

TEST(LinkedSheetRender, DrawsTheSheetBesideThePage) {
    fs::path dir =
        fs::temp_directory_path() / ("tavnor-linked-sheet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "look.css")
        << "body{margin:0} .band{height:100px;background-color:#00ff00}";
    std::ofstream(dir / "page.html")
        << "<!doctype html><link rel=stylesheet href='look.css'><div class=band></div>";
    fs::path out = dir / "out.png";
    auto run = testing::run_process(TAVNOR_EXECUTABLE,
                                    {"--render", out.string(), (dir / "page.html").string()},
                                    {{"DISPLAY", ""}, {"APPDATA", (dir / "appdata").string()}});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::ifstream file(out, std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    auto frame = render::Frame::from_png(png);
    ASSERT_TRUE(frame.has_value());
    auto at = [&](int x, int y) {
        const std::uint8_t* p =
            &frame->pixels[(static_cast<std::size_t>(y) * frame->width + x) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
    };
    // The page area starts after the 50-pixel rail and the 94-pixel chrome.
    EXPECT_EQ(at(50, 94), 0x00ff00ffu);
    EXPECT_EQ(at(1439, 193), 0x00ff00ffu);
    EXPECT_EQ(at(700, 194), 0xffffffffu);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
