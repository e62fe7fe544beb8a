// The pieces of Browser::draw, one per region of the browser view, and the geometry
// they share. Only the shell's drawing files use this header.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "app/shell/browser.h"
#include "app/shell/canvas.h"
#include "app/shell/texts.h"

namespace tavnor::shell {

// Height of tab strip plus toolbar: the page area starts below it.
constexpr float chrome_height = 94;
// Windows at least this wide get the left rail.
constexpr float rail_min_width = 700;
constexpr float rail_width = 50;
// Narrower windows drop the Home button and use the short placeholder.
constexpr float narrow_width = 480;

struct View {
    const Browser& browser;
    float width;
    float height;
    float rail;  // 0 or rail_width

    View(const Browser& b, float w, float h)
        : browser(b), width(w), height(h), rail(w >= rail_min_width ? rail_width : 0) {}

    // The page area below the chrome, right of the rail; empty in windows too small
    // to have one.
    float page_width() const { return std::max(width - rail, 0.0f); }
    float page_height() const { return std::max(height - chrome_height, 0.0f); }
    Language language() const { return browser.preferences.language; }
    std::string_view say(const Texts& texts) const { return texts.in(language()); }
};

void draw_tab_strip(Canvas& canvas, const View& view);
void draw_toolbar(Canvas& canvas, const View& view);
void draw_rail(Canvas& canvas, const View& view);
void draw_start_page(Canvas& canvas, const View& view);
void draw_status_line(Canvas& canvas, const View& view);
void draw_open_menu(Canvas& canvas, const View& view);

// What a tab's title shows: the host of its address, else "Page" or "New tab".
std::string tab_title(const Tab& tab, Language language);

}  // namespace tavnor::shell
