// The four menus: the session bookmarks and the tab history (list menus under the
// toolbar on the left), the search engine and the settings (panels on the right).
#include <algorithm>

#include "app/shell/palette.h"
#include "app/shell/search_engines.h"
#include "app/shell/utf8.h"
#include "app/shell/view.h"

namespace tavnor::shell {
namespace {

constexpr std::size_t list_entries_shown = 10;
constexpr std::size_t list_entry_characters = 36;
constexpr float list_width = 344;
constexpr float panel_width = 308;

// The close button in a panel's top right corner.
void close_button(Canvas& canvas, const render::Rect& panel) {
    const float x = panel.right() - 40;
    const float y = panel.y + 6;
    canvas.control({x, y, 34, 34}, 9, action::CloseMenu{});
    canvas.icon(icon_close, x + 4, y + 4, 26);
}

// Draws the bookmarks or the active tab's history in one layout. The panel is registered as a
// region before its close button and rows because action_at searches from the last drawn: the
// controls win, and the rest of the panel swallows the click.
void draw_list_menu(Canvas& canvas, const View& view, Menu menu) {
    const Browser& browser = view.browser;
    const std::vector<std::string>& list =
        menu == Menu::Bookmarks ? browser.bookmarks : browser.active_tab().history;
    // Entries come from the front of the list, so those after the tenth get no row.
    const std::size_t n = std::min(list.size(), list_entries_shown);
    // Narrow windows shrink the panel: 300 wide without a rail gives 288. The lower bound keeps
    // the width from turning negative.
    const float width = std::clamp(view.width - view.rail - 12, 0.0f, list_width);
    // Three entries give a height of 196, so the panel spans 100 to 296 and its rows start at 150,
    // 184 and 218. With no entries the remaining 94 still hold the title and the empty-list note.
    const render::Rect panel{view.rail + 6, 100, width, 34 * static_cast<float>(n) + 94};

    canvas.cover_icons(panel);
    canvas.rect(panel, palette::bar, 14);
    canvas.region(panel, action::MenuPanel{});
    close_button(canvas, panel);
    const Texts& title = menu == Menu::Bookmarks ? text::bookmarks_title : text::history_title;
    canvas.label(view.rail + 22, 115, 17, view.say(title), palette::menu_title);
    if (n == 0) {
        canvas.label(view.rail + 22, 153, 14, view.say(text::nothing_yet), palette::muted);
    }
    for (std::size_t l = 0; l < n; ++l) {
        const float y = 150 + 34 * static_cast<float>(l);
        canvas.control({view.rail + 12, y, std::max(width - 12, 0.0f), 30}, 8,
                       action::Open{list[l]});
        canvas.label(view.rail + 22, y + 4, 13,
                     utf8::first_characters(list[l], list_entry_characters), palette::muted);
    }
}

// A row of the engine or settings panel; the label sits in the row's vertical middle.
struct Row {
    render::Rect rect;
    // Takes 1.2 times the size as the line height: in a row 35 high, text of size 13 starts 9.7
    // below the row's top.
    float text_y(float size) const { return rect.y + (rect.height - size * 1.2f) / 2; }
};

void draw_panel_menu(Canvas& canvas, const View& view, Menu menu) {
    const Browser& browser = view.browser;
    const Preferences& preferences = browser.preferences;
    const bool settings = menu == Menu::Settings;
    const float p = std::clamp(view.width - 20, 0.0f, panel_width);
    // Settings keeps 10 from the right edge. The engine panel starts at 158 unless that would
    // break the same margin: in a window 400 wide it starts at 82.
    const float x = settings ? view.width - p - 10 : std::min(view.width - p - 10, 158.0f);
    const float y = view.height < 450 ? 10 : 98;
    const float header = settings ? 74 : 49;
    // These counts rely on search_engines having four entries: the settings panel puts its own
    // rows at indexes 4 and 5, so a fifth engine would share a row with the animations switch.
    const float rows = settings ? 6 : 4;
    // Shares the free height among the rows. The 30 is the 24 kept below the rows plus a margin of
    // 6: in a view 300 high the settings panel starts at 10, gets rows of 31 and ends at 294. Rows
    // do not shrink below 24, so in a very low view the panel reaches past the bottom.
    const float row_height = std::clamp((view.height - y - header - 30) / rows, 24.0f, 39.0f);
    const render::Rect panel{x, y, p, rows * row_height + header + 24};

    canvas.rect(panel, palette::menu, 14);
    canvas.region(panel, action::MenuPanel{});
    close_button(canvas, panel);
    canvas.label(x + 16, y + 14, 17, view.say(settings ? text::settings_title : text::engine_title),
                 palette::menu_title);
    if (settings) canvas.label(x + 16, y + 46, 13, view.say(text::engine_note), palette::menu_note);

    const auto row_at = [&](std::size_t index) {
        return Row{{x + 12, y + header + static_cast<float>(index) * row_height,
                    std::max(p - 24, 0.0f), row_height - 4}};
    };
    for (std::size_t i = 0; i < search_engines.size(); ++i) {
        const Row row = row_at(i);
        const bool chosen = i == preferences.search_engine;
        canvas.rect(row.rect, chosen ? palette::menu_row_chosen : palette::menu_row, 8);
        canvas.control(row.rect, 8, action::SetSearchEngine{static_cast<std::uint8_t>(i)});
        canvas.label(row.rect.x + 12, row.text_y(13), 13, search_engines[i].name,
                     palette::menu_title);
        if (chosen) canvas.label(row.rect.right() - 28, row.text_y(14), 14, "✓", palette::check);
    }
    if (!settings) return;

    const Row animations = row_at(4);
    canvas.rect(animations.rect, palette::menu_row, 8);
    canvas.control(animations.rect, 8, action::ToggleAnimations{});
    canvas.label(animations.rect.x + 12, animations.text_y(13), 13,
                 view.say(preferences.animations ? text::animations_on : text::animations_off),
                 palette::menu_title);
    const Row language = row_at(5);
    canvas.rect(language.rect, palette::menu_row, 8);
    canvas.control(language.rect, 8, action::ToggleLanguage{});
    canvas.label(language.rect.x + 12, language.text_y(13), 13, view.say(text::language_row),
                 palette::menu_title);
    if (preferences.save_failed) {
        // Sits in the 24 left free below the last row, so the panel's size does not depend on
        // whether a save failed.
        canvas.label(x + 16, y + header + rows * row_height + 4, 11, view.say(text::save_failed),
                     palette::menu_note);
    }
}

}  // namespace

void draw_open_menu(Canvas& canvas, const View& view) {
    if (!view.browser.open_menu) return;
    const Menu menu = *view.browser.open_menu;
    switch (menu) {
        case Menu::Bookmarks:
        case Menu::History:
            draw_list_menu(canvas, view, menu);
            return;
        case Menu::SearchEngine:
        case Menu::Settings:
            draw_panel_menu(canvas, view, menu);
            return;
    }
}

}  // namespace tavnor::shell
