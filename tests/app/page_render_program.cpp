// Whole-program runs of `tavnor --render out.png page.html`: the page is drawn below the
// chrome at 1390 × 806, and a page that cannot be navigated to ends start-up with its
// message before anything is written.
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

class PageRender : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavnor-page-render-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    testing::ProcessResult render(const fs::path& page) {
        return testing::run_process(TAVNOR_EXECUTABLE, {"--render", out().string(), page.string()},
                                    {{"DISPLAY", ""}, {"APPDATA", (dir_ / "appdata").string()}});
    }
    fs::path out() const { return dir_ / "out.png"; }

    fs::path dir_;
};

TEST_F(PageRender, DrawsThePageBelowTheChrome) {
    auto page = dir_ / "page.html";
    std::ofstream(page)
        << "<body style='margin:0'><div style='height:100px;background-color:#ff0000'></div>";
    auto run = render(page);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::ifstream file(out(), std::ios::binary);
    std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    auto frame = render::Frame::from_png(png);
    ASSERT_TRUE(frame.has_value());
    ASSERT_EQ(frame->width, 1440u);
    ASSERT_EQ(frame->height, 900u);
    auto at = [&](int x, int y) {
        const std::uint8_t* p =
            &frame->pixels[(static_cast<std::size_t>(y) * frame->width + x) * 4];
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | p[3];
    };
    // The page area starts after the 50-pixel rail and the 94-pixel chrome.
    EXPECT_EQ(at(50, 94), 0xff0000ffu);
    EXPECT_EQ(at(1439, 193), 0xff0000ffu);
    EXPECT_EQ(at(700, 194), 0xffffffffu);  // below the block: the white page
    EXPECT_EQ(at(49, 500) == 0xffffffffu, false) << "the rail is drawn beside the page";
}

TEST_F(PageRender, FailedNavigationsEndStartUp) {
    auto big = dir_ / "big.html";
    std::ofstream(big) << std::string(8 * 1024 * 1024 + 1, ' ');
    auto directory = dir_ / "folder";
    fs::create_directories(directory);
    struct Case {
        fs::path page;
        std::string line;
    };
    const std::vector<Case> cases = {
        {big, "Error: \"HTML input exceeds the size limit\"\n"},
        {directory, "Error: \"Ожидается обычный файл\"\n"},
    };
    for (const auto& c : cases) {
        auto run = render(c.page);
        EXPECT_EQ(run.exit_status, 1) << c.page;
        EXPECT_EQ(run.err, c.line) << c.page;
        EXPECT_FALSE(fs::exists(out()));
    }
}

}  // namespace
}  // namespace tavnor
