// Nodes whose styles share a block of values read one representative style, and
// the box facts of a block are worked out once per pass: laying a page out with the
// cascade's shared blocks must give exactly the scene it gives when every node's
// values sit in a block of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "css/sheets/page_sheets.h"
#include "html/parser.h"
#include "layout/scene.h"
#include "layout_test_support.h"
#include "support/golden.h"

namespace tavnor::layout {
namespace {

namespace fs = std::filesystem;

// The same styles with each node's values copied into storage of their own, so that
// no two nodes share a block. The copies' text still points into `shared`.
StyleMap unshared(const StyleMap& shared) {
    StyleMap out;
    for (const auto& [id, style] : shared) {
        const std::vector<css::PropertyMap::Entry> entries(style.values.begin(),
                                                           style.values.end());
        css::ComputedStyle copy = style;
        copy.values = css::PropertyMap(entries, {});
        out.emplace(id, std::move(copy));
    }
    return out;
}

std::string scene_dump(const dom::Document& document, const StyleMap& styles, float width,
                       float height) {
    static const ImageMap no_images;
    const std::expected<Scene, Error> scene =
        layout_with_images(document, styles, testing::renderer(), width, height, no_images);
    return scene ? dump(*scene) : "#failed " + std::string(to_string(scene.error()));
}

void expect_same_with_and_without_sharing(const dom::Document& document, const StyleMap& styles,
                                          float width, float height, const std::string& name) {
    const StyleMap alone = unshared(styles);
    ASSERT_EQ(alone.size(), styles.size());
    for (const auto& [id, style] : alone) {
        ASSERT_NE(style.values.identity(), styles.at(id).values.identity()) << name;
    }
    EXPECT_EQ(scene_dump(document, styles, width, height),
              scene_dump(document, alone, width, height))
        << name;
}

// One rule with lengths that read the context, shared by elements in columns of
// different widths and font sizes: each element's own context must decide.
TEST(StyleBlocks, ContextLengthsOfOneBlockResolvePerElement) {
    const char* sheet =
        "body{margin:0} .col{padding:1vw} .x{width:50%;min-width:2em;max-width:80%;"
        "border-width:0.1em;border-radius:10%;margin:0 5% 1em 2%;padding:1em 2% 3px 4%;"
        "height:20%;min-height:1.5em;position:relative;left:3%;top:1em;gap:1em}"
        " .y{margin:0 auto;width:40%;box-sizing:border-box;padding:2%;overflow:hidden;"
        "background:#123456}";
    std::string markup = "<html><body>";
    for (int size : {10, 14, 20, 9, 31, 14, 10}) {
        const std::string px = std::to_string(size);
        markup += "<div class=\"col\" style=\"width:" + std::to_string(size * 23) +
                  "px;height:" + std::to_string(size * 7) + "px;font-size:" + px +
                  "px\"><div class=\"x\">some words</div><div class=\"y\">more</div>"
                  "<span class=\"x\">inline</span></div>";
    }
    markup += "</body></html>";
    const testing::TestPage p = testing::page(markup, sheet, 1000, 700);
    expect_same_with_and_without_sharing(p.document, p.styles, p.width, p.height, "columns");
}

TEST(StyleBlocks, GoldenPagesAreTheSameWithoutSharing) {
    const fs::path dir = fs::path(TAVNOR_SOURCE_DIR) / "tests" / "layout" / "golden";
    const std::vector<std::string> names = golden::cases(dir);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        auto parsed = html::parse(golden::input(dir, name), html::page_options);
        ASSERT_TRUE(parsed.has_value()) << name;
        const dom::Document& document = parsed->document;
        const std::expected<std::vector<css::Stylesheet>, css::Error> sheets =
            css::page_sheets(document);
        ASSERT_TRUE(sheets.has_value()) << name;
        const css::Prepared prepared(css::page_origins(*sheets),
                                     css::MediaEnv{1390, 806, true, false, false});
        const StyleMap styles = css::compute_styles(prepared, document, css::Interaction{});
        expect_same_with_and_without_sharing(document, styles, 1390, 806, name);
    }
}

}  // namespace
}  // namespace tavnor::layout
