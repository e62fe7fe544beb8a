// Golden tests of the scene dump: every golden/input/*.html is parsed, cascaded with
// its own sheets and laid out at 1390 x 806 (tavnor-dump layout's default viewport)
// with the embedded font, and the dump compared with golden/expected/*.txt. Set
// TAVNOR_REBASELINE=1 to rewrite the expectations.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "html/parser.h"
#include "layout/document_scene.h"
#include "layout_test_support.h"

namespace tavnor::layout {
namespace {

namespace fs = std::filesystem;

const fs::path golden_dir = fs::path(TAVNOR_SOURCE_DIR) / "tests" / "layout" / "golden";

class LayoutGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutGolden, DumpMatches) {
    auto parsed = html::parse(golden::input(golden_dir, GetParam()), html::page_options);
    ASSERT_TRUE(parsed.has_value());
    const std::expected<Scene, std::string> scene =
        document_scene(parsed->document, testing::renderer(), 1390, 806);
    const std::string text = scene ? dump(*scene) : "#failed " + scene.error() + "\n";

    golden::expect_matches(golden_dir, GetParam(), text);
}

INSTANTIATE_TEST_SUITE_P(Files, LayoutGolden, ::testing::ValuesIn(golden::cases(golden_dir)),
                         [](const auto& info) { return golden::test_name(info.param); });

}  // namespace
}  // namespace tavnor::layout
