// The first page of the command line fetched over HTTP before anything is drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/process.h"
#include "support/server.h"

namespace tavnor {
namespace {

// Both runs write to the same output path, so their order matters: the first must leave a picture
// there, and the second, given an answer that is not HTML, must exit with status 1 and leave none.
TEST(FirstPageOverHttp, RendersOrEndsWithTheNavigationMessage) {
    testing::ChildServer server(TAVNOR_FIXTURES_DIR "/net/page_server.py");
    ASSERT_NE(server.port(), 0);
    auto out = std::filesystem::temp_directory_path() /
               ("tavnor-http-" + std::to_string(::getpid()) + ".png");
    const std::map<std::string, std::string> env = {{"DISPLAY", ""},
                                                    {"APPDATA", "/nonexistent-tavnor"}};

    auto ok = testing::run_process(TAVNOR_EXECUTABLE,
                                   {"--render", out.string(), server.url("/page")}, env);
    EXPECT_EQ(ok.exit_status, 0) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(out));
    // Without this removal the last check would find the first run's picture and fail even if the
    // second run drew nothing.
    std::filesystem::remove(out);

    auto not_html = testing::run_process(TAVNOR_EXECUTABLE,
                                         {"--render", out.string(), server.url("/xhtml")}, env);
    EXPECT_EQ(not_html.exit_status, 1);
    // The whole of stderr is compared, so one extra line of output fails the test.
    EXPECT_EQ(not_html.err, "Error: \"Сервер не вернул HTML-страницу\"\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace tavnor
