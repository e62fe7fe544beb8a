// Hostile pages well inside the input limits, run through the real programs: each ends
// with its bounded outcome, and the process stays under a memory ceiling far above
// what it needs and far below what these pages once took (gigabytes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "measured_run.h"
#include "render/frame.h"

namespace tavnor {
namespace {

namespace fs = std::filesystem;

constexpr long ceiling_kib = 400 * 1024;

class HostilePages : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tavnor-hostile-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    testing::MeasuredRun dump(const std::vector<std::string>& args,
                              const std::optional<fs::path>& out) const {
        return testing::run_measured(TAVNOR_DUMP_EXECUTABLE, args, out);
    }
    testing::MeasuredRun render(const fs::path& page, const fs::path& png) const {
        return testing::run_measured(TAVNOR_EXECUTABLE, {"--render", png.string(), page.string()},
                                     std::nullopt,
                                     {{"DISPLAY", ""}, {"APPDATA", (dir_ / "appdata").string()}});
    }
    std::vector<std::uint8_t> pixels(const fs::path& png) const {
        const std::string bytes = read(png);
        auto frame = render::Frame::from_png(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        EXPECT_TRUE(frame.has_value()) << png;
        return frame ? frame->pixels : std::vector<std::uint8_t>{};
    }

    fs::path dir_;
};

// Seven pre-wrap blocks of about 1 MiB of tabs each (7.3 MB): the width estimate of
// white space alone is 0, so every space is a line of its own, 28 million of them,
// far past the 100,000 commands a frame may have.
std::string seven_blocks_of_tabs() {
    std::string html = "<style>pre{white-space:pre-wrap}</style>";
    const std::string tabs(1024 * 1024 - 100, '\t');
    for (int i = 0; i < 7; ++i) html += "<pre>" + tabs + "</pre>";
    return html;
}

TEST_F(HostilePages, PreformattedWhiteSpaceEndsWithTheCommandLimit) {
    const fs::path page = write("page.html", seven_blocks_of_tabs());
    const fs::path out = dir_ / "layout.txt";
    const testing::MeasuredRun laid_out = dump({"layout", page.string()}, out);
    EXPECT_EQ(laid_out.exit_status, 1) << laid_out.err;
    EXPECT_EQ(read(out), "#failed CommandLimit\n");
    EXPECT_LT(laid_out.peak_kib, ceiling_kib);

    // The window's frame of the page fails the same way: its picture is that of a small
    // page that passes the limit, drawn at the same address (the status line names the
    // error).
    const testing::MeasuredRun drawn = render(page, dir_ / "hostile.png");
    EXPECT_EQ(drawn.exit_status, 0) << drawn.err;
    EXPECT_LT(drawn.peak_kib, ceiling_kib);
    write("page.html", "<pre style='white-space:pre-wrap'>" + std::string(100'001, ' ') + "</pre>");
    ASSERT_EQ(render(page, dir_ / "small.png").exit_status, 0);
    write("page.html", "<p>fine</p>");
    ASSERT_EQ(render(page, dir_ / "fine.png").exit_status, 0);
    const std::vector<std::uint8_t> hostile = pixels(dir_ / "hostile.png");
    EXPECT_TRUE(hostile == pixels(dir_ / "small.png"));
    EXPECT_FALSE(hostile == pixels(dir_ / "fine.png"));
}

// The style dump prints a value once for every element that has it: 14,000 divs
// sharing a 1 MiB background print 14 GB, which the dump now writes as it goes.
TEST_F(HostilePages, AStyleDumpLargerThanMemoryIsWrittenAsItGoes) {
    std::string html =
        "<style>div{background:red " + std::string(1024 * 1024 - 200, 'x') + "}</style>";
    for (int i = 0; i < 14'000; ++i) html += "<div></div>";
    const fs::path page = write("page.html", html);
    const testing::MeasuredRun styled = dump({"style", page.string()}, std::nullopt);
    EXPECT_EQ(styled.exit_status, 0) << styled.err;
    EXPECT_LT(styled.peak_kib, ceiling_kib);
}

TEST_F(HostilePages, LongSharedValuesPrintInFullAndEscaped) {
    // Values past the length at which the dump checks each place once: one with a tab
    // to escape, one without, each shared by several elements, and a one-off.
    const std::string plain(9000, 'p');
    const std::string tabbed = std::string(5000, 'a') + "\t" + std::string(5000, 'b');
    std::string html =
        "<style>.p{font-family:" + plain + "} .t{font-family:\"" + tabbed + "\"}</style>";
    for (int i = 0; i < 3; ++i) html += "<i class=p></i><b class=t></b>";
    html += "<u style=\"font-family:" + std::string(6000, 'u') + "\"></u>";
    const fs::path page = write("page.html", html);
    const fs::path out = dir_ / "style.txt";
    ASSERT_EQ(dump({"style", page.string()}, out).exit_status, 0);
    const std::string text = read(out);
    const auto count = [&](const std::string& line) {
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The elements sit in body, two levels down: their lines are indented by six.
    EXPECT_EQ(count("      font-family: " + plain + "\n"), 3u);
    EXPECT_EQ(count("      font-family: \"" + std::string(5000, 'a') + "\\t" +
                    std::string(5000, 'b') + "\"\n"),
              3u);
    EXPECT_EQ(count("      font-family: " + std::string(6000, 'u') + "\n"), 1u);
}

}  // namespace
}  // namespace tavnor
