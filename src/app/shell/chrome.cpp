// The fixed chrome: tab strip, toolbar with address field and engine chip, left rail.
#include <algorithm>
#include <cmath>

#include "app/shell/palette.h"
#include "app/shell/search_engines.h"
#include "app/shell/utf8.h"
#include "app/shell/view.h"
#include "url/url.h"

namespace tavnor::shell {
namespace {

constexpr float tab_max_width = 236;
constexpr float button = 34;  // toolbar, rail and tab buttons are square
constexpr float button_radius = 9;
// The button less 4 pixels on both sides: 34 - 8 = 26.
constexpr float toolbar_icon = 26;

// A square button with its icon inset by 4 pixels.
void icon_button(Canvas& canvas, float x, float y, std::size_t icon, Action action) {
    canvas.control({x, y, button, button}, button_radius, std::move(action));
    canvas.icon(icon, x + 4, y + 4, toolbar_icon);
}

}  // namespace

// The host name if the address parses and has a non-empty one. Otherwise a word in the given
// language: one for an empty address, another for an address without a host.
std::string tab_title(const Tab& tab, Language language) {
    if (auto parsed = url::parse(tab.address);
        parsed && parsed->host_record() && !parsed->hostname().empty()) {
        return parsed->hostname();
    }
    return std::string((tab.address.empty() ? text::new_tab : text::page).in(language));
}

void draw_tab_strip(Canvas& canvas, const View& view) {
    const Browser& browser = view.browser;
    const float count = static_cast<float>(browser.tabs.size());
    // Tabs start at x = 50 and share the window width less 95 pixels, which leaves room for the
    // new-tab button after them. In a 1000 pixel window 5 tabs get 905 / 5 = 181 each, while 3
    // tabs stop at the maximum of 236. The lower bound keeps the width from going negative in a
    // window under 95 pixels.
    const float w = std::clamp((view.width - 95) / count, 0.0f, tab_max_width);
    canvas.rect({0, 0, view.width, 44}, palette::strip, 0);
    canvas.rect({0, 44, view.width, 50}, palette::bar, 0);
    for (std::size_t i = 0; i < browser.tabs.size(); ++i) {
        const float x = 50 + static_cast<float>(i) * w;
        if (i == browser.active) canvas.rect({x, 6, w, 38}, palette::bar, 10);
        // The whole tab is recorded before its close button, which lies inside it, so the button
        // comes later in the list of hit rectangles.
        canvas.control({x, 6, w, 38}, 10, action::SelectTab{i});
        // Tabs lose their parts in steps as they shrink: at 85 pixels or less the icon and title
        // go, at 40 or less the close button too, and only selecting is left.
        if (w > 85) {
            canvas.icon(icon_brand, x + 7, 13, 20);
            // The label is not clipped, so its length is limited by an estimate of 8 pixels a
            // character after 65 for the icon and close button: a 181 pixel tab shows 116 / 8 = 14
            // characters.
            const auto characters = static_cast<std::size_t>(std::max(0.0f, (w - 65) / 8));
            const std::string title = tab_title(browser.tabs[i], view.language());
            canvas.label(x + 34, 15, 13, utf8::first_characters(title, characters), palette::text);
        }
        if (w > 40) {
            canvas.control({x + w - 33, 8, button, button}, button_radius, action::CloseTab{i});
            canvas.icon(icon_close, x + w - 29, 12, toolbar_icon);
        }
    }
    if (browser.tabs.size() < max_tabs) {
        // Placed where the next tab would start. At max_tabs the button is left out, and its hit
        // rectangle with it.
        icon_button(canvas, w * count + 50, 7, icon_plus, action::NewTab{});
    }
}

void draw_toolbar(Canvas& canvas, const View& view) {
    const Browser& browser = view.browser;
    const float W = view.width;
    const bool narrow = W < narrow_width;
    icon_button(canvas, 8, 52, icon_back, action::Back{});
    icon_button(canvas, 44, 52, icon_forward, action::Forward{});
    icon_button(canvas, 80, 52, icon_reload, action::Reload{});
    if (!narrow) icon_button(canvas, 116, 52, icon_home, action::Home{});

    // The field starts 8 pixels after the last button on its left: reload ends at 114 in a narrow
    // window, home at 150 otherwise.
    const float x0 = narrow ? 122 : 158;
    // The field ends 50 pixels before the right edge, clear of the gear button at W - 41. The
    // minimum of 2 keeps the focused inner rectangle, which is 2 narrower, from a negative width.
    const float field = std::max(W - x0 - 50, 2.0f);
    if (browser.address_focus) {
        canvas.rect({x0, 51, field, 36}, palette::focus_ring, 18);
        canvas.rect({x0 + 1, 52, field - 2, 34}, palette::strip, 17);
    } else {
        canvas.rect({x0, 51, field, 36}, palette::strip, 18);
    }
    canvas.control({x0, 51, field, 36}, 18, action::AddressBar{});

    canvas.rect({x0 + 6, 55, 55, 28}, palette::bar, 8);
    canvas.control({x0 + 6, 55, 55, 28}, 8,
                   action::ToggleMenu{static_cast<std::uint8_t>(Menu::SearchEngine)});
    canvas.label(x0 + 13, 60, 12, search_engine_at(browser.preferences.search_engine).short_name,
                 palette::text);
    canvas.label(x0 + 43, 59, 12, "▾", palette::muted);

    icon_button(canvas, W - 90, 52, icon_star, action::ToggleBookmark{});
    icon_button(canvas, W - 41, 52, icon_gear,
                action::ToggleMenu{static_cast<std::uint8_t>(Menu::Settings)});

    const std::string_view shown = !browser.address_text.empty()
                                       ? std::string_view(browser.address_text)
                                   : narrow ? view.say(text::short_placeholder)
                                            : view.say(text::placeholder);
    // The text begins after the engine chip, which ends at x0 + 61, and is cut at W - 92, just
    // before the star button at W - 90. Without the clip a long address would run under the
    // buttons.
    canvas.push_clip({x0 + 68, 51, std::max(W - x0 - 160, 1.0f), 36});
    canvas.label(x0 + 68, 59, 14, shown, palette::muted);
    canvas.pop_clip();
}

void draw_rail(Canvas& canvas, const View& view) {
    if (view.rail <= 0) return;
    canvas.rect({0, chrome_height, rail_width, view.page_height()}, palette::strip, 0);
    // The same action as the toolbar's home button. Highlights are looked up by action, so both
    // buttons light up together when both are shown.
    icon_button(canvas, 8, 108, icon_grid, action::Home{});
    icon_button(canvas, 8, 156, icon_ribbon, action::ShowBookmarks{});
    icon_button(canvas, 8, 204, icon_history, action::ShowHistory{});
}

void draw_status_line(Canvas& canvas, const View& view) {
    const std::string& message = view.browser.active_tab().message;
    if (message.empty()) return;
    // The bar lies over the top 38 pixels of the page area, so it has to be drawn after the page.
    canvas.rect({view.rail, chrome_height, view.width - view.rail, 38}, palette::bar, 0);
    canvas.label(view.rail + 16, 103, 14, message, palette::text);
}

}  // namespace tavnor::shell
