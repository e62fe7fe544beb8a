// Golden tree dumps: every tree/input/NAME.html is parsed with the page loader's
// options and its dump compared with tree/expected/NAME.txt. Set
// TAVNOR_REBASELINE=1 to rewrite the expected files from the current output.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "html/parser.h"
#include "html/tree_dump.h"

namespace tavnor::html {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = TAVNOR_HTML_GOLDEN_DIR;

class GoldenTree : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenTree, MatchesExpectedDump) {
    const std::string name = GetParam();
    auto result = parse(golden::input(golden_dir, name), page_options);
    std::string dump =
        result ? dump_result(*result) : "#failed " + to_string(result.error()) + "\n";
    golden::expect_matches(golden_dir, name, dump);
}

INSTANTIATE_TEST_SUITE_P(Html, GoldenTree, ::testing::ValuesIn(golden::cases(golden_dir)),
                         [](const auto& info) { return golden::test_name(info.param); });

}  // namespace
}  // namespace tavnor::html
