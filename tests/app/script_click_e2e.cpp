// Page scripts in the real window under Xvfb, driven by xdotool and checked by
// screenshots: listeners registered by a page's script receive clicks, clicks
// bubble to an ancestor's listener, an onclick attribute runs, and a handler that
// throws ends only itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/x_display.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using testing::XDisplay;

constexpr int screen_width = 1100, screen_height = 740;
// Where the page's top left corner lies in a screenshot. Page coordinates get these added before a
// click or a pixel lookup, so page point (100, 60) is screen point (150, 154). A change in the
// window's layout has to be followed here.
constexpr int rail = 50, chrome = 94;
// Pixels compare as 0xRRGGBB numbers, and the values have to match the colours written in the page
// below.
constexpr std::uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, yellow = 0xffff00,
                        white = 0xffffff;

// Stacked 40px rows: a button in the first, then one block per behaviour.
constexpr const char* page_html = R"(<body style='margin:0'>
<div style='height:40px'><button id=t style='padding:0;background-color:#ff0000;color:#ff0000'>a</button></div>
<div id=a style='height:40px;background-color:#ff0000'></div>
<div id=outer style='height:40px;background-color:#0000ff'><div id=inner style='height:20px;background-color:#ff0000'></div></div>
<div id=c style='height:40px;background-color:#ff0000' onclick="this.style.backgroundColor = '#00ff00'"></div>
<div id=d style='height:40px;background-color:#ff0000'></div>
<script>
let t = document.getElementById('t');
t.addEventListener('click', function () { t.textContent = 'WWWWWWWWWWWWWWWWWWWWWWWW'; });
let a = document.getElementById('a');
a.addEventListener('click', e => { e.currentTarget.style.backgroundColor = '#00ff00'; });
let inner = document.getElementById('inner');
inner.addEventListener('click', function () { this.style.backgroundColor = '#ffff00'; });
document.getElementById('outer').addEventListener('click', function (e) {
  if (e.target == inner) this.style.backgroundColor = '#00ff00';
});
let d = document.getElementById('d');
d.addEventListener('click', function () { undefinedFunction(); d.style.backgroundColor = '#0000ff'; });
d.addEventListener('click', function () { d.style.backgroundColor = '#00ff00'; });
</script>)";

class ScriptClicks : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP leaves SetUp and keeps the test body from running, but TearDown still runs,
        // with no display and pid_ at -1.
        if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/xdotool") ||
            !fs::exists("/usr/bin/import"))
            GTEST_SKIP() << "Xvfb, xdotool or ImageMagick's import is not installed";
        dir_ = fs::temp_directory_path() / ("tavnor-script-clicks-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "config");
        page_ = dir_ / "page.html";
        std::ofstream(page_) << page_html;
        display_ = std::make_unique<XDisplay>(screen_width, screen_height);
        ASSERT_TRUE(display_->running()) << "Xvfb did not start";
        // The page file and the display have to exist before this point, because the program gets
        // both at its start. Its config folder lies in the temporary folder, so each run begins
        // with an empty one.
        pid_ =
            testing::start_program(TAVNOR_EXECUTABLE, {page_.string()},
                                   {"DISPLAY=" + display_->name(),
                                    "XDG_CONFIG_HOME=" + (dir_ / "config").string(), "APPDATA="});
        ASSERT_GT(pid_, 0);
        window_ = display_->wait_for_window("tavnor", 15);
        ASSERT_TRUE(window_.has_value()) << "no tavnor window appeared";
        // Returns only once the window has the focus.
        ASSERT_TRUE(display_->xdotool({"windowfocus", "--sync", *window_}));
        // Waits for the red of the second row at page point (100, 60), so no test clicks before
        // the page is painted.
        ASSERT_TRUE(display_->screenshot_until(
            [](const auto& s) { return s.pixel(rail + 100, chrome + 60) == red; }));
    }
    void TearDown() override {
        // The program is stopped before its display and files go away. The check on pid_ covers a
        // SetUp that ended before the start.
        if (pid_ > 0) testing::stop_program(pid_);
        display_.reset();
        fs::remove_all(dir_);
    }

    // Clicks the page point (x, y) and waits until `ready` holds; the last screenshot.
    template <typename Ready>
    std::optional<testing::Screenshot> click_until(int x, int y, Ready ready) {
        // The pointer has to be moved first, as the click below goes to wherever the pointer is.
        EXPECT_TRUE(
            display_->xdotool({"mousemove", std::to_string(rail + x), std::to_string(chrome + y)}));
        EXPECT_TRUE(display_->xdotool({"click", "1"}));
        // Tests check the pixel again on the screenshot they get back, because having one does not
        // by itself show that the condition was met.
        return display_->screenshot_until(ready);
    }
    static std::uint32_t at(const testing::Screenshot& s, int x, int y) {
        return s.pixel(rail + x, chrome + y);
    }

    fs::path dir_, page_;
    std::unique_ptr<XDisplay> display_;
    pid_t pid_ = -1;
    // The window id in the text form that xdotool takes as an argument.
    std::optional<std::string> window_;
};

// Rows are 40 pixels high, so y 10 is the button, 60 is the second row, and 80 to 120 is the
// nested pair.
TEST_F(ScriptClicks, ListenersChangeTextAndClicksBubbleToAncestors) {
    auto before = display_->screenshot();
    ASSERT_TRUE(before.has_value());
    // The point lies to the right of the one-letter button, on the bare page.
    EXPECT_EQ(at(*before, 150, 10), white) << "the button starts narrow";

    // Clicks at x 3 to hit the button while it is still narrow. Its text and background are the
    // same red, so the pixel is red once the button reaches it, whether a letter covers it or not.
    auto text = click_until(3, 10, [](const auto& s) { return at(s, 150, 10) == red; });
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(at(*text, 150, 10), red) << "the listener's longer text did not widen the button";

    auto own = click_until(100, 60, [](const auto& s) { return at(s, 100, 60) == green; });
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(at(*own, 100, 60), green) << "the element's own listener did not run";

    // The click at y 90 lands on the inner block, which covers 80 to 100. The check at y 110 looks
    // at the part of the parent below it. The parent turns green only if the event's target is the
    // inner block, so a direct click on the parent would not pass.
    auto bubbled = click_until(100, 90, [](const auto& s) { return at(s, 100, 110) == green; });
    ASSERT_TRUE(bubbled.has_value());
    EXPECT_EQ(at(*bubbled, 100, 90), yellow) << "the inner element's listener did not run";
    EXPECT_EQ(at(*bubbled, 100, 110), green) << "the click did not bubble to the parent's listener";
}

TEST_F(ScriptClicks, OnclickAttributesRunAndAThrowingHandlerEndsOnlyItself) {
    // Row four, y 120 to 160. Its handler comes from the attribute and finds the element through
    // "this".
    auto inline_handler =
        click_until(100, 140, [](const auto& s) { return at(s, 100, 140) == green; });
    ASSERT_TRUE(inline_handler.has_value());
    EXPECT_EQ(at(*inline_handler, 100, 140), green) << "the onclick attribute did not run";

    // Row five has two listeners. The first throws at the undefined function before it can set
    // blue, and only the second sets green, so green proves that it ran after the failure.
    auto after_throw =
        click_until(100, 180, [](const auto& s) { return at(s, 100, 180) == green; });
    ASSERT_TRUE(after_throw.has_value());
    EXPECT_EQ(at(*after_throw, 100, 180), green)
        << "the listener after the throwing one did not run";

    // The page goes on working after the failure.
    auto later = click_until(100, 60, [](const auto& s) { return at(s, 100, 60) == green; });
    // The second row has not been clicked before in this test, since each test starts a program of
    // its own. Its green therefore comes from this click.
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(at(*later, 100, 60), green);
    // Blue could only come from the statement after the throwing call.
    EXPECT_NE(at(*later, 100, 180), blue);
}

}  // namespace
}  // namespace tavnor
