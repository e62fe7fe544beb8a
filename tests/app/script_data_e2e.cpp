// The real window under Xvfb with a page from a loopback server whose module fetches
// data after the page has loaded: the window shows the data when it arrives, with no
// input at all; closing the tab stops the fetches the page still has running.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/net/http_driver.h"
#include "support/server.h"
#include "support/server_stats.h"
#include "support/x_display.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using testing::XDisplay;

constexpr int screen_width = 1100, screen_height = 740;
// The page's top left corner in a screenshot; page coordinates are added to these.
constexpr int rail = 50, chrome = 94;

class ScriptDataWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") ||
            !fs::exists("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        app::net::http_global_init();
        server_ = std::make_unique<testing::ChildServer>(TAVNOR_FIXTURES_DIR "/net/host_server.py");
        // A port of 0 means that the server did not come up, and without it there is no address to
        // open.
        ASSERT_NE(server_->port(), 0) << "the test server did not start";
        dir_ = fs::temp_directory_path() / ("tavnor-script-data-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "config");
        display_ = std::make_unique<XDisplay>(screen_width, screen_height);
        ASSERT_TRUE(display_->running()) << "Xvfb did not start";
    }
    // The program goes first, while its display and server still exist, and the temporary folder
    // goes last.
    void TearDown() override {
        if (pid_ > 0) testing::stop_program(pid_);
        display_.reset();
        server_.reset();
        fs::remove_all(dir_);
    }

    // Kept out of SetUp because each test opens a different page and one has to talk to the server
    // before the program starts.
    void start(const std::string& address) {
        pid_ =
            testing::start_program(TAVNOR_EXECUTABLE, {address},
                                   {"DISPLAY=" + display_->name(),
                                    "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "APPDATA="});
        ASSERT_GT(pid_, 0);
        window_ = display_->wait_for_window("tavnor", 15);
        ASSERT_TRUE(window_.has_value()) << "no tavnor window appeared";
    }

    fs::path dir_;
    std::unique_ptr<testing::ChildServer> server_;
    std::unique_ptr<XDisplay> display_;
    // Stays at -1 while no program is running, which TearDown reads as nothing to stop.
    pid_t pid_ = -1;
    std::optional<std::string> window_;
};

TEST_F(ScriptDataWindow, ShowsDataWhenItArrivesWithoutInput) {
    start(server_->url("/files/data_page.html"));
    const int box_x = rail + 100, box_y = chrome + 50;
    // The box is red until the data, held back 1.5 s by the server, turns it green.
    auto before = display_->screenshot_until(
        [&](const auto& s) {
            return s.pixel(box_x, box_y) == 0xff0000 || s.pixel(box_x, box_y) == 0x00ff00;
        },
        100);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->pixel(box_x, box_y), 0xff0000u)
        << "the page is shown before its data arrives";
    // Nothing is sent to the window between the two waits, so the repaint can only follow from the
    // data.
    auto after = display_->screenshot_until(
        [&](const auto& s) { return s.pixel(box_x, box_y) == 0x00ff00; }, 100);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->pixel(box_x, box_y), 0x00ff00u)
        << "the data's colour is drawn without any input";
}

TEST_F(ScriptDataWindow, ClosingTheTabStopsThePagesFetches) {
    const std::string stats = server_->url("/stats");
    // Has to come before the program starts, so that the counts below belong to this page alone.
    testing::http_get(server_->url("/reset-stats"));
    start(server_->url("/files/hold_page.html"));
    // Without this wait the tab could close before the request went out, and there would be no
    // connection to see closed.
    ASSERT_EQ(testing::wait_for_stat(stats, "held", 1), 1) << "the page's fetch reached the server";
    ASSERT_TRUE(display_->xdotool({"windowfocus", "--sync", *window_}));
    // The key press goes to the focused window, hence the focus step before it.
    ASSERT_TRUE(display_->xdotool({"key", "ctrl+w"}));
    // Checked while the program has not yet been told to stop. Ending the process would close its
    // connections too and would say nothing about the tab.
    EXPECT_EQ(testing::wait_for_stat(stats, "held_closed", 1), 1)
        << "the server saw the connection closed";
    EXPECT_EQ(testing::stop_program(pid_), 0);
    // Keeps TearDown from stopping the same process id again, which the system may have given to
    // another process by then.
    pid_ = -1;
}

}  // namespace
}  // namespace tavnor
