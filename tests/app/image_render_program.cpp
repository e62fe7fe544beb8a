// `tavnor --render` of a local page with a picture of every format beside it: each is
// decoded, laid out at its size and drawn (the colour at its centre is checked).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/frame.h"
#include "support/picture_fixtures.h"
#include "support/process.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;

// The pictures are stacked from the top left of the page in the order of the vector, each 100
// pixels high, so picture i covers page rows 100*i to 100*i+99. The HTML, the expected colours and
// the sampled points all rely on that order.
TEST(ImageRender, EveryFormatBesideThePageIsDrawn) {
    // Skipping comes before the directory is made, so a skipped run leaves nothing behind.
    if (!app::testing::have_convert())
        GTEST_SKIP() << "/usr/bin/convert (ImageMagick) is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("tavnor-image-render-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Picture {
        const char* file;
        std::vector<std::string> args;
        std::array<int, 3> colour;
        // The largest difference allowed in each colour channel: JPEG is lossy and gets 4, while
        // the other formats must match exactly.
        int tolerance;
    };
    const std::vector<Picture> pictures = {
        {"a.png", {"-size", "100x100", "xc:rgb(255,0,0)"}, {255, 0, 0}, 0},
        {"b.jpg", {"-size", "100x100", "xc:rgb(0,0,255)", "-quality", "95"}, {0, 0, 255}, 4},
        {"c.gif", {"-size", "100x100", "xc:rgb(0,255,0)"}, {0, 255, 0}, 0},
        {"d.webp",
         {"-size", "100x100", "xc:rgb(255,255,0)", "-define", "webp:lossless=true"},
         {255, 255, 0},
         0},
    };
    std::string html = "<body style='margin:0'>";
    for (const Picture& p : pictures) {
        const app::testing::Bytes bytes = app::testing::convert(p.file, p.args);
        ASSERT_FALSE(bytes.empty()) << p.file;
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the program reads it.
        std::ofstream(dir / p.file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // No size is given, so the box has to come from the decoded picture. As blocks, the images
        // leave no baseline gap that would shift the later ones down.
        html += std::string("<img style='display:block' src='") + p.file + "'>";
    }
    std::ofstream(dir / "e.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'>"
           "<rect width='50' height='50' fill='#00ffff'/></svg>";
    // The SVG is drawn scaled to the box its attributes give.
    html += "<img style='display:block' src='e.svg' width=100 height=100></body>";
    std::ofstream(dir / "page.html") << html;

    const fs::path out = dir / "out.png";
    const auto run = testing::run_process(
        TAVNOR_EXECUTABLE, {"--render", out.string(), (dir / "page.html").string()},
        {{"DISPLAY", ""}, {"APPDATA", (dir / "appdata").string()}});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const app::testing::Bytes png = app::testing::read_file(out);
    const auto frame = render::Frame::from_png(png);
    ASSERT_TRUE(frame.has_value());
    // The page area starts after the 50-pixel rail and the 94-pixel chrome.
    std::vector<std::array<int, 3>> expected;
    for (const Picture& p : pictures) expected.push_back(p.colour);
    // The SVG is last in the page, so its colour must be last here too.
    expected.push_back({0, 255, 255});
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Samples the centre of each box: for the SVG, i = 4, that is x = 100 and y = 94 + 400 +
        // 50 = 544.
        const std::uint8_t* px =
            frame->pixel(50 + 50, static_cast<std::uint32_t>(94 + 100 * i + 50));
        // The SVG has no entry in pictures, so the index is checked first; its flat fill must
        // match exactly.
        const int tolerance = i < pictures.size() ? pictures[i].tolerance : 0;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(px[c], expected[i][c], tolerance) << "picture " << i;
        EXPECT_EQ(px[3], 255);
    }

    // tavnor-dump layout decodes the same files: one image command per picture.
    const fs::path dump = fs::path(TAVNOR_BINARY_DIR) / "tavnor-dump";
    // The dump tool is a separate program, and this part is passed over when it has not been
    // built.
    if (fs::exists(dump)) {
        const auto printed =
            testing::run_process(dump.string(), {"layout", (dir / "page.html").string()});
        ASSERT_EQ(printed.exit_status, 0) << printed.err;
        // Positions here are relative to the page, without the rail and chrome. The SVG's line
        // shows its box, 100 by 100 at y = 400, apart from its own 50x50 size.
        for (const char* line : {"image 0 0 100 100 100x100\n", "image 0 100 100 100 100x100\n",
                                 "image 0 400 100 100 50x50\n"}) {
            EXPECT_NE(printed.out.find(line), std::string::npos) << line << printed.out;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
