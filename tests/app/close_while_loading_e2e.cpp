// The real window under Xvfb with a loopback server: a link is followed to a page the
// server never finishes sending, and closing the window then ends the program at once
// (not after the navigation's time limit), the server seeing the connection closed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/net/http_driver.h"
#include "support/server.h"
#include "support/server_stats.h"
#include "support/x_display.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One counter of the test server's /stats answer; -1 when it has none.
int server_counter(const testing::ChildServer& server, const std::string& name) {
    const auto stats = testing::server_stats(server.url("/stats"));
    const auto found = stats.find(name);
    return found == stats.end() ? -1 : found->second;
}

TEST(CloseWhileLoading, EndsAtOnceAndDropsTheConnection) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") ||
        !fs::exists("/usr/bin/import"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    app::net::http_global_init();
    testing::ChildServer server(TAVNOR_FIXTURES_DIR "/net/resource_server.py");
    ASSERT_NE(server.port(), 0);
    fs::path dir =
        fs::temp_directory_path() / ("tavnor-close-loading-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config");
    std::ofstream(dir / "page.html")
        << "<body style='margin:0'><a href='" << server.url("/hold")
        << "' style='display:block;height:300px;background-color:#ff0000'>slow</a>";
    testing::XDisplay display(1100, 740);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    pid_t pid = testing::start_program(
        TAVNOR_EXECUTABLE, {(dir / "page.html").string()},
        {"DISPLAY=" + display.name(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "APPDATA="});
    ASSERT_GT(pid, 0);
    auto window = display.wait_for_window("tavnor", 15);
    ASSERT_TRUE(window.has_value()) << "no tavnor window appeared";
    ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", *window}));
    for (int i = 0; i < 50; ++i) {
        auto shot = display.screenshot();
        if (shot && shot->pixel(300, 200) == 0xff0000) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(display.xdotool({"mousemove", "300", "200"}));
    ASSERT_TRUE(display.xdotool({"click", "1"}));
    int held = 0;
    for (int i = 0; i < 100 && held != 1; ++i) {
        held = server_counter(server, "held");
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(held, 1) << "the link was not followed";

    // stop_program allows five seconds before it kills; the page fetch's own limit is 15.
    EXPECT_EQ(testing::stop_program(pid), 0);
    int closed = 0;
    for (int i = 0; i < 100 && closed != 1; ++i) {
        closed = server_counter(server, "held_closed");
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(closed, 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
