// Whole-program runs of build/tavnor: usage errors, start-up failures and their exit
// status and error line. Render mode is run without a display so that any attempt to
// open a window would fail the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace tavnor {
namespace {

using testing::run_process;

const std::map<std::string, std::string> no_display = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

struct UsageCase {
    std::vector<std::string> args;
    std::string line;
};

TEST(Program, UsageErrorsExitOneWithTheirLine) {
    const std::vector<UsageCase> cases = {
        {{"--render"}, "Error: \"Usage: tavnor --render output.png [page.html]\"\n"},
        {{"a.html", "b.html"}, "Error: \"Usage: tavnor [page.html]\"\n"},
        {{"--render", "out.png", "a.html", "extra"}, "Error: \"Usage: tavnor [page.html]\"\n"},
    };
    for (const auto& c : cases) {
        auto run = run_process(TAVNOR_EXECUTABLE, c.args, no_display);
        EXPECT_EQ(run.exit_status, 1) << c.args[0];
        EXPECT_EQ(run.err, c.line) << c.args[0];
        EXPECT_EQ(run.out, "");
    }
}

TEST(Program, MissingPageFileIsTheOperatingSystemError) {
    auto dir =
        std::filesystem::temp_directory_path() / ("tavnor-missing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto out = dir / "out.png";
    // Upper-case HTTPS is not an address: it is a file path, and no such file exists.
    for (std::string page : {(dir / "nope.html").string(), std::string("HTTPS://example.test/")}) {
        auto run = run_process(TAVNOR_EXECUTABLE, {"--render", out.string(), page}, no_display);
        EXPECT_EQ(run.exit_status, 1) << page;
        EXPECT_EQ(run.err, "Error: Os { code: 2, message: \"No such file or directory\" }\n")
            << page;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
