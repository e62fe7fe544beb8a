// `tavnor --render` of local pages loads only the libraries the page needs: no network
// library for local files, no SVG library until an SVG picture is drawn, no window
// library at all (the loader's own account, LD_DEBUG=files, names every file it opens).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;

TEST(RenderLibraries, OnlyWhatThePageNeedsIsLoaded) {
#if !defined(__linux__)
    GTEST_SKIP() << "the loader's account is glibc's";
#endif
    const fs::path dir =
        fs::temp_directory_path() / ("tavnor-render-libraries-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "a.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                                    "<rect width='8' height='8' fill='red'/></svg>";
    std::ofstream(dir / "text.html") << "<p>Words and <a href='http://127.0.0.1:9/'>a link</a>";
    std::ofstream(dir / "svg.html") << "<p><img src='a.svg' alt='picture'>";
    struct Case {
        const char* page;
        bool svg;
    };
    for (const Case c : {Case{"text.html", false}, Case{"svg.html", true}}) {
        const auto run = testing::run_process(
            TAVNOR_EXECUTABLE, {"--render", (dir / "out.png").string(), (dir / c.page).string()},
            {{"DISPLAY", ""}, {"APPDATA", (dir / "appdata").string()}, {"LD_DEBUG", "files"}});
        ASSERT_EQ(run.exit_status, 0) << run.err;
        ASSERT_NE(run.err.find("file=libc.so.6"), std::string::npos) << "no loader account";
        EXPECT_EQ(run.err.find("file=libcurl"), std::string::npos) << c.page;
        EXPECT_EQ(run.err.find("file=libSDL2"), std::string::npos) << c.page;
        EXPECT_EQ(run.err.find("file=librsvg") != std::string::npos, c.svg) << c.page;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tavnor
