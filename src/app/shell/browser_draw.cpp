// Browser::draw: the chrome, the page area and the open menu as one command list,
// then the icons over it.
#include <cmath>

#include "app/shell/palette.h"
#include "app/shell/view.h"

namespace tavnor::shell {
namespace {

// The message a page that cannot be drawn leaves in the status line.
constexpr std::string_view page_error_prefix = "Ошибка страницы: ";

app::Error render_error(const render::Error& error) {
    return app::Error::variant(render::to_string(error));
}

// Fills the page area with the active tab's page, through the cache when it still
// fits. A failure becomes the tab's message and the area stays white; the cache then
// remembers the failure, so that redrawing the chrome does not lay the page out again.
void draw_page_area(Browser& browser, Canvas& canvas, const View& view) {
    Tab& tab = browser.active_tab();
    const auto width = static_cast<std::uint32_t>(view.page_width());
    const auto height = static_cast<std::uint32_t>(view.page_height());
    canvas.rect({0, 0, view.width, view.height}, palette::page_background, 0);

    const bool cached = browser.page_cache && browser.page_cache->width == width &&
                        browser.page_cache->height == height &&
                        browser.page_cache->scroll == tab.scroll;
    if (!cached) {
        PageScene scene = browser.page_cache ? std::move(browser.page_cache->source) : PageScene{};
        auto page = draw_page(tab.page, browser.renderer, width, height, tab.scroll, scene);
        if (!page) {
            browser.page_cache =
                PageFrameCache{nullptr, width, height, tab.scroll, {}, std::move(scene)};
            tab.message = std::string(page_error_prefix) + page.error().text();
            return;
        }
        tab.scroll = page->scroll;
        browser.page_cache =
            PageFrameCache{std::move(page->frame),   width,           height, page->scroll,
                           std::move(page->targets), std::move(scene)};
    }
    const Pixmap& frame = browser.page_cache->frame;
    if (!frame) return;
    canvas.image(frame, {view.rail, chrome_height, static_cast<float>(frame->width),
                         static_cast<float>(frame->height)});
}

}  // namespace

std::expected<render::Frame, app::Error> Browser::draw(std::uint32_t width, std::uint32_t height) {
    return draw(width, height, Activity::Clock::now());
}

std::expected<render::Frame, app::Error> Browser::draw(std::uint32_t width, std::uint32_t height,
                                                       Activity::Clock::time_point now) {
    if (!render::frame_size_allowed(width, height))
        return std::unexpected(app::Error::message("window size"));
    const View view(*this, static_cast<float>(width), static_cast<float>(height));
    Canvas canvas(activity, preferences.animations, now);

    // The page goes first: the chrome never overlaps it, but the status line and
    // menus lie over it.
    if (active_tab().page) draw_page_area(*this, canvas, view);
    draw_tab_strip(canvas, view);
    draw_toolbar(canvas, view);
    draw_rail(canvas, view);
    if (!active_tab().page) draw_start_page(canvas, view);
    draw_status_line(canvas, view);
    draw_open_menu(canvas, view);

    // Icons are blitted over everything drawn, scaled to their size.
    std::vector<render::Command>& commands = canvas.commands();
    for (const IconPlacement& placed : canvas.visible_icons()) {
        if (placed.icon < icons.size() && icons[placed.icon]) {
            commands.push_back(render::Command::Image{
                icons[placed.icon], {placed.x, placed.y, placed.size, placed.size}});
        }
    }
    auto frame = renderer.render(width, height, commands);
    if (!frame) return std::unexpected(render_error(frame.error()));
    action_rects = std::move(canvas.actions());
    return std::move(*frame);
}

}  // namespace tavnor::shell
