// A page opened from a file with its sheets: beside it and in a subfolder they load;
// in the parent folder, through a link pointing outside, or over http they do not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/navigate.h"
#include "app/page.h"
#include "url/file_path.h"

namespace tavnor::app {
namespace {

namespace fs = std::filesystem;

TEST(LocalPage, SheetsOnlyFromThePagesFolder) {
    fs::path root = fs::temp_directory_path() / ("tavnor-local-page-" + std::to_string(::getpid()));
    fs::create_directories(root / "site" / "sub");
    auto write = [](const fs::path& path, const std::string& text) { std::ofstream(path) << text; };
    write(root / "site" / "beside.css", ".beside{}");
    write(root / "site" / "sub" / "deep.css", ".deep{}");
    write(root / "parent.css", ".parent{}");
    fs::create_symlink(root / "parent.css", root / "site" / "outside.css");
    write(root / "site" / "page.html",
          "<!doctype html><link rel=stylesheet href='beside.css'><link rel=stylesheet "
          "href='sub/deep.css'>"
          "<link rel=stylesheet href='../parent.css'><link rel=stylesheet href='outside.css'>"
          "<link rel=stylesheet href='http://127.0.0.1:1/remote.css'><p>x</p>");

    auto address = url::file_path_to_url((root / "site" / "page.html").string());
    ASSERT_TRUE(address.has_value());
    auto loaded = navigate_and_wait(address->href());
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    std::vector<std::string> kept;
    for (const auto& [key, size] : loaded->page->downloaded())
        kept.push_back(key.url.substr(key.url.rfind("/site/")));
    EXPECT_EQ(kept, (std::vector<std::string>{"/site/beside.css", "/site/sub/deep.css"}));
    EXPECT_EQ(loaded->page->styles().size(), 3u);  // the user-agent sheet and the two
    fs::remove_all(root);
}

}  // namespace
}  // namespace tavnor::app
