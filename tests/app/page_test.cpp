// Pages through the real parser, cascade, layout and rasteriser: scrolling, click
// targets and the details toggle.
#include "app/page.h"

#include <gtest/gtest.h>

#include "app/block_on.h"

namespace tavnor::app {
namespace {

std::unique_ptr<Page> load(const std::string& html) {
    auto page = *block_on(Page::load("file:///tmp/page.html", html));
    EXPECT_TRUE(page.has_value()) << (page ? "" : page.error().text());
    return page ? std::move(*page) : nullptr;
}

// Built on first use and shared by the tests that follow.
const render::Renderer& renderer() {
    static auto instance = render::Renderer::standard();
    return *instance;
}

TEST(Page, ScrollIsClampedToTheDocument) {
    auto tall = load("<body style='margin:0'><div style='height:1000px'></div>");
    auto short_page = load("<p>short</p>");
    struct Case {
        const Page* page;
        float requested;
        float used;
    };
    const std::vector<Case> cases = {
        {short_page.get(), 300, 0},
        {tall.get(), -50, 0},
        {tall.get(), 100, 100},
        {tall.get(), 5000, 800},
    };
    for (const auto& c : cases) {
        auto view = c.page->frame(renderer(), 400, 200, c.requested);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->scroll, c.used) << c.requested;
        EXPECT_EQ(view->frame.width, 400u);
        EXPECT_EQ(view->frame.height, 200u);
    }
}

TEST(Page, TargetsMoveWithTheContent) {
    auto page = load(
        "<body style='margin:0'><div style='height:500px'></div>"
        "<a href='next.html' style='display:block;height:20px'>next</a>"
        "<a style='display:block;height:20px'>no link</a>"
        "<div onclick='x()' style='height:20px'></div><p>plain</p>");
    auto view = page->frame(renderer(), 400, 200, 100);
    ASSERT_TRUE(view.has_value());
    // The link without an href and the div with onclick both count as targets; the plain paragraph
    // does not.
    ASSERT_EQ(view->targets.size(), 3u);
    // Positions are relative to the scrolled view: 500 - 100 = 400. That lies below the 200-pixel
    // view, so targets are listed even when out of sight. The third is two 20-pixel rows lower, at
    // 440.
    EXPECT_EQ(view->targets[0].rect.y, 400);
    EXPECT_EQ(view->targets[0].href, std::optional<std::string>("next.html"));
    EXPECT_EQ(view->targets[1].href, std::nullopt);
    EXPECT_EQ(view->targets[2].rect.y, 440);
}

TEST(Page, SummaryTogglesItsDetails) {
    auto page =
        load("<details><summary>more</summary><p>inside</p></details><summary>alone</summary>");
    auto view = page->frame(renderer(), 400, 300, 0);
    ASSERT_TRUE(view.has_value());
    ASSERT_EQ(view->targets.size(), 2u);
    auto inner = view->targets[0].node, alone = view->targets[1].node;
    auto details = *page->document().parent(inner);

    EXPECT_TRUE(page->click(inner));
    EXPECT_NE(page->document().attribute(details, "open"), nullptr);
    EXPECT_TRUE(page->click(inner));
    EXPECT_EQ(page->document().attribute(details, "open"), nullptr);
    EXPECT_FALSE(page->click(alone));
}

TEST(Page, LoadFailures) {
    EXPECT_EQ(block_on(Page::load("not a url", "<p>x</p>"))->error().text(),
              "relative URL without a base");
    std::string nested;
    for (int i = 0; i < 200; ++i) nested += "<div>";
    auto too_deep = *block_on(Page::load("file:///tmp/a.html", nested));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error().text(), "Dom(DepthLimit)");
}

}  // namespace
}  // namespace tavnor::app
