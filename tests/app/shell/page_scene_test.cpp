// The browser draws a scrolled or hovered page from the scene it laid out last: the
// picture and the click targets are those of a full frame (cascade and layout anew),
// and a change to the page drops the scene with the page cache.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/block_on.h"
#include "app/page.h"
#include "app/shell/input.h"
#include "app/shell/startup.h"

namespace tavnor::shell {
namespace {

// A long page: many siblings with text, links to click, a details to open, a
// clipped box and a relatively positioned one, a background per row.
std::string long_page() {
    std::string html =
        "<style>li:nth-child(odd){background:#203040;color:#ffeeaa}"
        " .clip{overflow:hidden;height:60px} .moved{position:relative;top:7px}</style>"
        "<details><summary>more</summary><p>opened text</p></details><ul>";
    for (int i = 0; i < 400; ++i) {
        html += "<li>row " + std::to_string(i) + " <a href='/" + std::to_string(i) + "'>link</a>";
        if (i % 50 == 0) html += "<div class=clip>clipped<br>lines<br>here<br>and<br>more</div>";
        if (i % 70 == 0) html += "<span class=moved>moved</span>";
    }
    return html + "</ul>";
}

class PageScenes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Two browsers, each with its own renderer: the one under test and the one
        // that draws the full frames it is compared with.
        for (Browser** browser : {&tested_, &full_}) {
            auto started = start_browser(Tab{}, std::nullopt);
            ASSERT_TRUE(started.has_value()) << started.error().debug();
            *browser = new Browser(std::move(*started));
        }
        auto loaded = *app::block_on(app::Page::load("file:///tmp/long.html", long_page()));
        ASSERT_TRUE(loaded.has_value());
        page_ = new std::shared_ptr<app::Page>(std::move(*loaded));
    }
    static void TearDownTestSuite() {
        delete tested_;
        delete full_;
        delete page_;
    }

    // The browser with one tab showing the page at `scroll`, with nothing drawn yet.
    static Browser& fresh(Browser& browser, float scroll) {
        browser.tabs.clear();
        browser.tabs.emplace_back();
        browser.active = 0;
        browser.tabs[0].address = "file:///tmp/long.html";
        browser.tabs[0].page = *page_;
        browser.tabs[0].scroll = scroll;
        browser.address_focus = false;
        browser.page_cache.reset();
        browser.activity = Activity{};
        return browser;
    }
    render::Frame draw(Browser& browser) const {
        auto frame = browser.draw(width_, height_, now_);
        EXPECT_TRUE(frame.has_value()) << frame.error().debug();
        return frame ? std::move(*frame) : render::Frame{};
    }
    // The frame and targets of a browser that lays the page out for this one frame.
    void expect_full_frame(const Browser& drawn, const render::Frame& frame, float scroll) const {
        Browser& full = fresh(*full_, scroll);
        const render::Frame expected = draw(full);
        EXPECT_TRUE(frame.pixels == expected.pixels) << "scroll " << scroll;
        ASSERT_TRUE(drawn.page_cache && full.page_cache);
        EXPECT_EQ(drawn.page_cache->scroll, full.page_cache->scroll);
        ASSERT_EQ(drawn.page_cache->targets.size(), full.page_cache->targets.size());
        for (std::size_t i = 0; i < full.page_cache->targets.size(); ++i) {
            EXPECT_EQ(drawn.page_cache->targets[i].rect, full.page_cache->targets[i].rect) << i;
            EXPECT_EQ(drawn.page_cache->targets[i].href, full.page_cache->targets[i].href) << i;
        }
    }
    const layout::Scene* scene_of(const Browser& browser) const {
        return browser.page_cache ? browser.page_cache->source.scene.get() : nullptr;
    }

    static inline Browser* tested_ = nullptr;
    static inline Browser* full_ = nullptr;
    static inline std::shared_ptr<app::Page>* page_ = nullptr;
    const std::uint32_t width_ = 1100, height_ = 740;
    const Activity::Clock::time_point now_ = Activity::Clock::now();
};

TEST_F(PageScenes, ScrollingDrawsFromTheLastSceneWhatAFullFrameDraws) {
    Browser& browser = fresh(*tested_, 0);
    const render::Frame top = draw(browser);
    const layout::Scene* laid_out = scene_of(browser);
    ASSERT_NE(laid_out, nullptr);
    // Wheel steps down and up, a step past the end (clamped) and one below zero.
    for (float scroll : {40.0f, 80.0f, 1234.5f, 40.0f, 1e9f, -40.0f}) {
        browser.active_tab().scroll = scroll;
        const render::Frame frame = draw(browser);
        EXPECT_EQ(scene_of(browser), laid_out) << "laid out again at scroll " << scroll;
        EXPECT_EQ(frame.pixels == top.pixels, scroll <= 0) << scroll;
        expect_full_frame(browser, frame, scroll);
    }
}

TEST_F(PageScenes, AHoverDrawsFromTheLastScene) {
    Browser& browser = fresh(*tested_, 80);
    draw(browser);
    const layout::Scene* laid_out = scene_of(browser);
    for (const bool pressed : {false, true, false}) {
        browser.activity.update(action::Back{}, pressed, false, now_);
        draw(browser);
        EXPECT_EQ(scene_of(browser), laid_out);
        browser.activity = Activity{};
        const render::Frame unhovered = draw(browser);
        EXPECT_EQ(scene_of(browser), laid_out);
        expect_full_frame(browser, unhovered, 80);
    }
}

TEST_F(PageScenes, AChangedPageOrSizeIsLaidOutAgain) {
    Browser& browser = fresh(*tested_, 0);
    draw(browser);
    const std::shared_ptr<const layout::Scene> before = browser.page_cache->source.scene;
    // Opening the details through its summary changes the page: the cache and its
    // scene go, and the next frame is the changed page's full frame.
    const app::ClickTarget summary = browser.page_cache->targets.front();
    const float rail = width_ >= 700 ? 50.0f : 0.0f;
    EXPECT_TRUE(click_page(browser, summary.rect.x + rail + 1, summary.rect.y + 94 + 1,
                           static_cast<float>(width_)));
    browser.active_tab().scroll = 40;
    const render::Frame opened = draw(browser);
    EXPECT_NE(scene_of(browser), before.get());
    expect_full_frame(browser, opened, 40);
    // Closing it again restores the page for the next tests.
    const layout::Scene* open_scene = scene_of(browser);
    EXPECT_TRUE(click_page(browser, summary.rect.x + rail + 1, summary.rect.y - 40 + 94 + 1,
                           static_cast<float>(width_)));
    draw(browser);
    EXPECT_NE(scene_of(browser), open_scene);

    // Another page-area size is laid out for that size.
    const layout::Scene* at_size = scene_of(browser);
    auto frame = browser.draw(width_ + 100, height_, now_);
    ASSERT_TRUE(frame.has_value());
    EXPECT_NE(scene_of(browser), at_size);
}

TEST_F(PageScenes, AFailedFrameIsRememberedWithItsScene) {
    // More commands than a frame may have: the page cannot be drawn at any offset.
    auto loaded = *app::block_on(app::Page::load(
        "file:///tmp/over.html",
        "<pre style='white-space:pre-wrap'>" + std::string(150'000, ' ') + "</pre>"));
    ASSERT_TRUE(loaded.has_value());
    Browser& browser = fresh(*tested_, 0);
    browser.tabs[0].page = std::shared_ptr<app::Page>(std::move(*loaded));
    draw(browser);
    EXPECT_EQ(browser.active_tab().message, "Ошибка страницы: CommandLimit");
    ASSERT_TRUE(browser.page_cache);
    EXPECT_EQ(browser.page_cache->frame, nullptr);
    const layout::Scene* laid_out = scene_of(browser);
    ASSERT_NE(laid_out, nullptr);
    // The chrome's hover redraws and the wheel draw from the same scene.
    browser.activity.update(action::Reload{}, false, true, now_);
    draw(browser);
    EXPECT_EQ(scene_of(browser), laid_out);
    browser.active_tab().scroll = 40;
    draw(browser);
    EXPECT_EQ(scene_of(browser), laid_out);
    EXPECT_EQ(browser.active_tab().message, "Ошибка страницы: CommandLimit");
}

}  // namespace
}  // namespace tavnor::shell
