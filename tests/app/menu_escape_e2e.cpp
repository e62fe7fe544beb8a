// The real window under Xvfb: Escape closes an open menu and the window shows it gone
// at once, without waiting for anything else to be redrawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/x_display.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using testing::XDisplay;

// Drives the built program on a private X display and judges it only by screenshots. A baseline of
// the plain page is taken first, the settings menu is then opened and closed by key presses, and
// the last picture has to match the baseline pixel for pixel. Each stage depends on the one
// before, since both later checks compare against that same baseline.
constexpr int screen_width = 1100, screen_height = 740;

// Counts pixels, not bytes: each step covers one red, green, blue triple, so a pixel with all
// three channels changed adds 1. Only the length both buffers share is compared.
std::size_t differing(const testing::Screenshot& a, const testing::Screenshot& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
            ++count;
    }
    return count;
}

TEST(MenuEscape, TheClosedMenuDisappearsAtOnce) {
    if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") ||
        !fs::exists("/usr/bin/import"))
        GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
    fs::path dir = fs::temp_directory_path() / ("tavnor-menu-escape-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config");
    std::ofstream(dir / "page.html")
        << "<body style='margin:0;background-color:#ff0000'><p>page</p>";
    XDisplay display(screen_width, screen_height);
    ASSERT_TRUE(display.running()) << "Xvfb did not start";
    pid_t pid = testing::start_program(
        TAVNOR_EXECUTABLE, {(dir / "page.html").string()},
        {"DISPLAY=" + display.name(), "XDG_CONFIG_HOME=" + (dir / "config").string(), "APPDATA="});
    ASSERT_GT(pid, 0);
    auto window = display.wait_for_window("tavnor", 15);
    ASSERT_TRUE(window.has_value()) << "no tavnor window appeared";
    ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", *window}));
    // The pointer rests on the page, away from anything that reacts to hovering.
    ASSERT_TRUE(display.xdotool({"mousemove", "600", "600"}));

    // Takes up to 50 screenshots, 100 ms apart, until one satisfies `ready`. When none does, the
    // last shot is still returned, so callers must check the condition again themselves.
    auto settle = [&](auto ready) {
        std::optional<testing::Screenshot> shot;
        for (int i = 0; i < 50; ++i) {
            shot = display.screenshot();
            if (shot && ready(*shot)) break;
            usleep(100'000);
        }
        return shot;
    };
    auto before = settle([](const auto& s) { return s.pixel(600, 600) == 0xff0000; });
    ASSERT_TRUE(before.has_value());
    usleep(500'000);  // hover and start-up animations end
    // Taken afresh because the final check allows no differing pixel at all, so a baseline caught
    // in mid-animation could never be matched.
    before = display.screenshot();
    ASSERT_TRUE(before.has_value());

    ASSERT_TRUE(display.xdotool({"key", "ctrl+comma"}));
    auto open = settle([&](const auto& s) { return differing(s, *before) > 1000; });
    ASSERT_TRUE(open.has_value());
    ASSERT_GT(differing(*open, *before), 1000u) << "the settings menu did not open";

    ASSERT_TRUE(display.xdotool({"key", "Escape"}));
    auto closed = settle([&](const auto& s) { return differing(s, *before) == 0; });
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(differing(*closed, *before), 0u) << "the menu is still drawn after Escape";

    testing::stop_program(pid);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
