// The browser's whole state on the main thread (tabs, bookmarks, artwork, settings,
// hover and menus) and Browser::draw, which paints the complete browser view into one
// frame: tab strip, toolbar, rail, page or start page, status line and open menu. The
// window loop and render mode both draw through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/error.h"
#include "app/shell/action.h"
#include "app/shell/activity.h"
#include "app/shell/canvas.h"
#include "app/shell/page_frame.h"
#include "app/shell/preferences.h"
#include "app/shell/tab.h"
#include "render/frame.h"
#include "render/renderer.h"

namespace tavnor::shell {

constexpr std::size_t max_tabs = 12;

// Icon numbers: the 18 of the icon sheet in sheet order, then the settings gear.
enum Icon : std::size_t {
    icon_brand,
    icon_back,
    icon_forward,
    icon_reload,
    icon_home,
    icon_search,
    icon_star,
    icon_plus,
    icon_close,
    icon_history,
    icon_ribbon,
    icon_grid,
    icon_code,
    icon_play,
    icon_mail,
    icon_music,
    icon_globe,
    icon_go,
    icon_gear,
    icon_count
};

using Pixmap = std::shared_ptr<const render::Frame>;

// The last page frame with what it was made for.
struct PageFrameCache {
    Pixmap frame;  // null when the page could not be drawn (the tab's message says why)
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float scroll = 0;
    std::vector<app::ClickTarget> targets;  // the page's click targets in that frame
    // The scene the frame was drawn from: a scroll alone draws from it again. Dropped
    // with the cache whenever the page changes (a click, a navigation, a tab switch).
    PageScene source;
};

struct Browser {
    Browser(render::Renderer renderer, std::array<Pixmap, icon_count> icons, Pixmap backdrop,
            Preferences preferences)
        : renderer(std::move(renderer)),
          icons(std::move(icons)),
          backdrop(std::move(backdrop)),
          preferences(preferences) {}

    render::Renderer renderer;
    std::array<Pixmap, icon_count> icons;
    Pixmap backdrop;
    Preferences preferences;

    std::vector<Tab> tabs = std::vector<Tab>(1);
    std::size_t active = 0;
    std::vector<std::string> bookmarks;  // this session only
    std::optional<Menu> open_menu;

    // Shared with the window's character receiver.
    std::string address_text;
    bool address_focus = true;

    Activity activity;
    std::vector<ActionRect> action_rects;  // from the last draw, in drawing order
    std::optional<PageFrameCache> page_cache;

    Tab& active_tab() { return tabs[active]; }
    const Tab& active_tab() const { return tabs[active]; }

    // Paints the browser view at width × height. Updates the action rectangles and, for
    // a loaded page, the page frame cache, the tab's scroll and on failure its message.
    // "window size" when no frame of that size can exist; a rasteriser error otherwise.
    std::expected<render::Frame, app::Error> draw(std::uint32_t width, std::uint32_t height);
    std::expected<render::Frame, app::Error> draw(std::uint32_t width, std::uint32_t height,
                                                  Activity::Clock::time_point now);
};

}  // namespace tavnor::shell
