// Golden tree dumps: every tree/input/NAME.html is parsed with the page loader's
// options and its dump compared with tree/expected/NAME.txt. Set
// TAVNOR_REBASELINE=1 to rewrite the expected files from the current output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "html/parser.h"
#include "html/tree_dump.h"

namespace tavnor::html {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = TAVNOR_HTML_GOLDEN_DIR;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(golden_dir / "input")) {
        if (entry.path().extension() == ".html") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class GoldenTree : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTree, MatchesExpectedDump) {
    const std::string name = GetParam();
    auto result = parse(read(golden_dir / "input" / (name + ".html")), page_options);
    std::string dump =
        result ? dump_result(*result) : "#failed " + to_string(result.error()) + "\n";
    const fs::path expected = golden_dir / "expected" / (name + ".txt");
    if (const char* rebaseline = std::getenv("TAVNOR_REBASELINE");
        rebaseline && *rebaseline == '1') {
        std::ofstream(expected, std::ios::binary) << dump;
        GTEST_SKIP() << "rebaselined " << expected;
    }
    ASSERT_TRUE(fs::exists(expected)) << "missing " << expected;
    EXPECT_EQ(dump, read(expected));
}

INSTANTIATE_TEST_SUITE_P(Html, GoldenTree, ::testing::ValuesIn(case_names()), [](const auto& info) {
    std::string id = info.param;
    for (char& c : id) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return id;
});

}  // namespace
}  // namespace tavnor::html
