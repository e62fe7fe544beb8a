// Whole-program runs of `tavnor --render out.png` without a page: the picture of the
// empty start tab, in the language the settings file picks, and the defaults whatever
// the settings folder holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/shell/palette.h"
#include "app/shell/startup.h"
#include "render/frame.h"
#include "support/process.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;
using render::Color;
using render::Frame;

class StartPageProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("tavnor-start-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "appdata" / "tavnor");
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path settings_file() const { return folder_ / "appdata" / "tavnor" / "settings"; }

    // Runs the program in render mode with the given environment and decodes its output.
    Frame render(std::map<std::string, std::string> env) {
        env.emplace("DISPLAY", "");
        env.emplace("WAYLAND_DISPLAY", "");
        const fs::path out = folder_ / "out.png";
        fs::remove(out);
        const auto run = testing::run_process(TAVNOR_EXECUTABLE, {"--render", out.string()}, env);
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::ifstream file(out, std::ios::binary);
        const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(file)),
                                            std::istreambuf_iterator<char>());
        auto frame = Frame::from_png(png);
        EXPECT_TRUE(frame.has_value()) << "no readable PNG";
        return frame ? std::move(*frame) : Frame{};
    }
    Frame render_with_appdata() { return render({{"APPDATA", (folder_ / "appdata").string()}}); }

    // The same view drawn in this process with the given settings.
    static Frame expected_view(const shell::Preferences& preferences) {
        auto browser = shell::start_browser(shell::Tab{}, std::nullopt);
        EXPECT_TRUE(browser.has_value());
        if (!browser) return {};
        browser->preferences = preferences;
        auto frame = browser->draw(1440, 900);
        return frame ? std::move(*frame) : Frame{};
    }

    static Color at(const Frame& frame, std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = frame.pixel(x, y);
        return {p[0], p[1], p[2], p[3]};
    }

    fs::path folder_;
};

TEST_F(StartPageProgram, WritesTheStartTabInRussianByDefault) {
    const Frame frame = render_with_appdata();
    ASSERT_EQ(frame.width, 1440u);
    ASSERT_EQ(frame.height, 900u);
    EXPECT_EQ(at(frame, 700, 2), shell::palette::strip);
    EXPECT_EQ(at(frame, 700, 46), shell::palette::bar);
    EXPECT_EQ(at(frame, 25, 800), shell::palette::strip);  // the rail
    // The backdrop fills the page area: night sky at the top, dark ridges at the bottom,
    // all of it opaque.
    const Color sky = at(frame, 300, 110), ground = at(frame, 700, 895);
    EXPECT_EQ(sky.a, 255);
    EXPECT_LT(sky.r + sky.g + sky.b, 150);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_LT(ground.r + ground.g + ground.b, 90);
    EXPECT_TRUE(frame.pixels == expected_view({}).pixels);
    EXPECT_FALSE(fs::exists(settings_file())) << "reading never writes";
}

TEST_F(StartPageProgram, SettingsFileSwitchesToEnglish) {
    std::ofstream(settings_file(), std::ios::binary) << "language=en\n";
    const Frame english = render_with_appdata();
    shell::Preferences preferences;
    preferences.language = shell::Language::English;
    EXPECT_TRUE(english.pixels == expected_view(preferences).pixels);
    EXPECT_FALSE(english.pixels == expected_view({}).pixels);
}

TEST_F(StartPageProgram, BadSettingsAndMissingFoldersGiveTheDefaults) {
    const std::vector<std::uint8_t> russian = expected_view({}).pixels;

    std::string garbage(10 * 1024, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131 + 7) % 256);
    std::ofstream(settings_file(), std::ios::binary) << garbage << "\nlanguage=en\n";
    EXPECT_TRUE(render_with_appdata().pixels == russian) << "garbage file";

    fs::remove(settings_file());
    fs::create_directories(settings_file());
    EXPECT_TRUE(render_with_appdata().pixels == russian) << "a folder named settings";

    // No settings folder can be named at all.
    EXPECT_TRUE(render({{"APPDATA", ""}, {"XDG_CONFIG_HOME", ""}, {"HOME", ""}}).pixels == russian);
}

}  // namespace
}  // namespace tavnor
