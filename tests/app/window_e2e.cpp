// The real window under Xvfb, driven by xdotool and checked by screenshots: a page is
// shown below the chrome, a click on a summary opens its details, Ctrl+T opens a new
// tab that takes typed text, and closing the window ends the program with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/x_display.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using testing::XDisplay;

// The window is as large as the screen, so it sits at (0, 0).
constexpr int screen_width = 1100, screen_height = 740;
constexpr int rail = 50, chrome = 94;

class Window : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") ||
            !fs::exists("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        dir_ = fs::temp_directory_path() / ("tavnor-window-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "config");
        page_ = dir_ / "page.html";
        std::ofstream(page_)
            << "<body style='margin:0'>"
               "<details><summary style='display:block;height:40px;background-color:#ff0000'>"
               "open</summary><div style='height:100px;background-color:#00ff00'></div></details>";
        display_ = std::make_unique<XDisplay>(screen_width, screen_height);
        ASSERT_TRUE(display_->running()) << "Xvfb did not start";
    }
    void TearDown() override {
        if (pid_ > 0) testing::stop_program(pid_);
        display_.reset();
        fs::remove_all(dir_);
    }

    void start() {
        pid_ =
            testing::start_program(TAVNOR_EXECUTABLE, {page_.string()},
                                   {"DISPLAY=" + display_->name(),
                                    "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "APPDATA="});
        ASSERT_GT(pid_, 0);
        window_ = display_->wait_for_window("tavnor", 15);
        ASSERT_TRUE(window_.has_value()) << "no tavnor window appeared";
        ASSERT_TRUE(display_->xdotool({"windowfocus", "--sync", *window_}));
    }

    fs::path dir_, page_;
    std::unique_ptr<XDisplay> display_;
    pid_t pid_ = -1;
    std::optional<std::string> window_;
};

TEST_F(Window, ShowsThePageAndOpensDetailsOnClick) {
    start();
    const int summary_x = rail + 100, summary_y = chrome + 20, inside_y = chrome + 40 + 50;
    auto shown = display_->screenshot_until(
        [&](const auto& s) { return s.pixel(summary_x, summary_y) == 0xff0000; });
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->pixel(summary_x, summary_y), 0xff0000u)
        << "the page is not drawn below the chrome";
    EXPECT_EQ(shown->pixel(summary_x, inside_y), 0xffffffu) << "details start closed";
    EXPECT_EQ(shown->pixel(5, 5), 0x15141bu) << "the tab strip";

    ASSERT_TRUE(
        display_->xdotool({"mousemove", std::to_string(summary_x), std::to_string(summary_y)}));
    ASSERT_TRUE(display_->xdotool({"click", "1"}));
    auto opened = display_->screenshot_until(
        [&](const auto& s) { return s.pixel(summary_x, inside_y) == 0x00ff00; });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->pixel(summary_x, inside_y), 0x00ff00u)
        << "the click did not open the details";

    // Closing the window (the window system's quit request) ends with status 0.
    EXPECT_EQ(testing::stop_program(pid_), 0);
    pid_ = -1;
}

TEST_F(Window, CtrlTOpensANewTabThatTakesTypedText) {
    start();
    const int page_x = rail + 100, page_y = chrome + 20;
    ASSERT_TRUE(display_->screenshot_until(
        [&](const auto& s) { return s.pixel(page_x, page_y) == 0xff0000; }));
    ASSERT_TRUE(display_->xdotool({"key", "ctrl+t"}));
    // The new tab shows the start page: the backdrop replaces the white page.
    auto start_page = display_->screenshot_until(
        [&](const auto& s) { return s.pixel(page_x, page_y) != 0xff0000; });
    ASSERT_TRUE(start_page.has_value());
    EXPECT_NE(start_page->pixel(page_x, page_y), 0xff0000u);
    EXPECT_NE(start_page->pixel(page_x, page_y), 0xffffffu);

    // The address field has the focus: typed text appears in it (left part of the toolbar).
    auto before = display_->screenshot();
    ASSERT_TRUE(display_->xdotool({"type", "--delay", "80", "example"}));
    auto typed = display_->screenshot_until([&](const auto& s) {
        for (int x = 200; x < 400; ++x)
            if (s.pixel(x, 64) != before->pixel(x, 64)) return true;
        return false;
    });
    ASSERT_TRUE(typed.has_value());
    bool changed = false;
    for (int x = 200; x < 400 && !changed; ++x)
        changed = typed->pixel(x, 64) != before->pixel(x, 64);
    EXPECT_TRUE(changed) << "typed text did not reach the address field";
}

}  // namespace
}  // namespace tavnor
