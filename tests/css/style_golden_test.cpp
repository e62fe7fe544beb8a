// Golden tests of the computed-style dump: every style/input/*.html is parsed, its
// sheets collected and cascaded at 1390 x 806 (dark scheme), and the dump compared
// with style/expected/*.txt. Set TAVNOR_REBASELINE=1 to rewrite the expectations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "css/page_sheets.h"
#include "css/style_dump.h"
#include "html/parser.h"

namespace tavnor::css {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(TAVNOR_SOURCE_DIR) / "tests" / "css" / "style";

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

class StyleGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(StyleGolden, DumpMatches) {
    auto parsed =
        html::parse(read(golden_dir / "input" / (GetParam() + ".html")), html::page_options);
    ASSERT_TRUE(parsed.has_value());
    auto sheets = page_sheets(parsed->document);
    ASSERT_TRUE(sheets.has_value());
    const MediaEnv env{
        .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};
    Prepared prepared(page_origins(*sheets), env);
    std::string dump = dump_styles(prepared, parsed->document, {});

    fs::path expected = golden_dir / "expected" / (GetParam() + ".txt");
    const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
    if (rebaseline != nullptr && std::string_view(rebaseline) == "1") {
        std::ofstream(expected, std::ios::binary) << dump;
        GTEST_SKIP() << "rebaselined " << expected;
    }
    EXPECT_EQ(dump, read(expected));
}

INSTANTIATE_TEST_SUITE_P(Files, StyleGolden, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

}  // namespace
}  // namespace tavnor::css
