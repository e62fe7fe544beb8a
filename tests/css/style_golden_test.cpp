// Golden tests of the computed-style dump: every style/input/*.html is parsed, its
// sheets collected and cascaded at 1390 x 806 (dark scheme), and the dump compared
// with style/expected/*.txt. Set TAVNOR_REBASELINE=1 to rewrite the expectations.
#include <gtest/gtest.h>

#include <filesystem>

#include "css/cascade/style_dump.h"
#include "css/sheets/page_sheets.h"
#include "html/parser.h"
#include "support/golden.h"

namespace tavnor::css {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(TAVNOR_SOURCE_DIR) / "tests" / "css" / "style";

class StyleGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(StyleGolden, DumpMatches) {
    auto parsed = html::parse(golden::input(golden_dir, GetParam()), html::page_options);
    ASSERT_TRUE(parsed.has_value());
    auto sheets = page_sheets(parsed->document);
    ASSERT_TRUE(sheets.has_value());
    const MediaEnv env{
        .width = 1390, .height = 806, .dark = true, .print = false, .reduced_motion = false};
    Prepared prepared(page_origins(*sheets), env);
    std::string dump = dump_styles(prepared, parsed->document, {});

    golden::expect_matches(golden_dir, GetParam(), dump);
}

INSTANTIATE_TEST_SUITE_P(Files, StyleGolden, ::testing::ValuesIn(golden::cases(golden_dir)),
                         [](const auto& info) { return golden::test_name(info.param); });

}  // namespace
}  // namespace tavnor::css
