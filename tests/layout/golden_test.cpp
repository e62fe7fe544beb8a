// Golden tests of the scene dump: every golden/input/*.html is parsed, cascaded with
// its own sheets and laid out at 1390 x 806 (tavnor-dump layout's default viewport)
// with the embedded font, and the dump compared with golden/expected/*.txt. Set
// TAVNOR_REBASELINE=1 to rewrite the expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/parser.h"
#include "layout/document_scene.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(TAVNOR_SOURCE_DIR) / "tests" / "layout" / "golden";

std::string read(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(golden_dir / "input")) {
        if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LayoutGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutGolden, DumpMatches) {
    auto parsed =
        html::parse(read(golden_dir / "input" / (GetParam() + ".html")), html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const std::expected<Scene, std::string> scene =
        document_scene(parsed->document, testing::renderer(), 1390, 806);
    const std::string text = scene ? dump(*scene) : "#failed " + scene.error() + "\n";

    const fs::path expected = golden_dir / "expected" / (GetParam() + ".txt");
    const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
    if (rebaseline != nullptr && std::string_view(rebaseline) == "1") {
        std::ofstream(expected, std::ios::binary) << text;
        GTEST_SKIP() << "rebaselined " << expected;
    }
    EXPECT_EQ(text, read(expected));
}

INSTANTIATE_TEST_SUITE_P(Files, LayoutGolden, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace tavnor::layout
