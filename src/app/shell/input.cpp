/*
 * Turns pointer positions and typed characters into changes of the Browser state. action_at looks
 * a point up among the rectangles recorded for the chrome, and apply_action carries out the Action
 * found there. A click that hit no action goes to click_page, which offers it to the page and
 * sends a followed link through apply_action as an Open. Typing edits address_text directly, and
 * sync_address overwrites it, so text not yet submitted is lost when that runs.
 */
#include "app/shell/input.h"

#include <algorithm>

#include "app/page.h"
#include "app/shell/navigation.h"
#include "app/shell/utf8.h"
#include "url/url.h"

namespace tavnor::shell {

namespace {

// click_page subtracts these from window coordinates to get page-area ones, so they must agree
// with where the page is drawn; otherwise clicks land beside their targets.
constexpr float chrome_height = 94;
constexpr float rail_width = 50;
constexpr float rail_min_window_width = 700;

// The field shows the active tab's address again, focused only on the start page.
void sync_address(Browser& browser) {
    browser.address_text = browser.active_tab().address;
    browser.address_focus = browser.address_text.empty();
}

// Compares addresses as exact strings, so two spellings of one URL are separate bookmarks. The
// start page's empty address is not added.
void toggle_bookmark(Browser& browser) {
    const std::string& address = browser.active_tab().address;
    auto found = std::find(browser.bookmarks.begin(), browser.bookmarks.end(), address);
    if (found != browser.bookmarks.end()) {
        browser.bookmarks.erase(found);
    } else if (!address.empty()) {
        browser.bookmarks.push_back(address);
    }
}

}  // namespace

void type_character(Browser& browser, char32_t c) {
    if (!browser.address_focus) return;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return;
    std::string bytes;
    utf8::append(bytes, c);
    // The limit counts encoded bytes, and a character is added whole or not at all: at 2,047 bytes
    // an ASCII letter still fits, while a two-byte Cyrillic letter is dropped.
    if (browser.address_text.size() + bytes.size() > max_address_bytes) return;
    browser.address_text += bytes;
}

void erase_character(Browser& browser) {
    std::string& text = browser.address_text;
    // Continuation bytes have the form 10xxxxxx, so for é (C3 A9) the loop removes A9, goes on,
    // removes C3 and stops. Focus is not checked here, unlike in type_character.
    while (!text.empty()) {
        unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;  // stop after the first byte of the character
    }
}

std::optional<Action> action_at(const Browser& browser, float x, float y) {
    // Later rectangles lie on top, so the search runs backwards. Right and bottom edges are
    // excluded, so a point where two rectangles touch belongs to one of them.
    for (auto it = browser.action_rects.rbegin(); it != browser.action_rects.rend(); ++it) {
        const render::Rect& r = it->rect;
        if (x >= r.x && x < r.right() && y >= r.y && y < r.bottom()) return it->action;
    }
    return std::nullopt;
}

void apply_action(Browser& browser, const Action& action) {
    const std::size_t number = action.index();
    // These numbers are positions in the Action variant, so reordering its alternatives changes
    // which actions close a menu, refresh the field or save. ToggleMenu compares against open_menu
    // in the visitor, so it can close its own menu only from a position that does not clear it
    // here.
    const bool closes_menu = number <= 9 || number >= 16;
    if (closes_menu) browser.open_menu.reset();

    std::visit(
        [&browser](const auto& a) {
            using A = std::decay_t<decltype(a)>;
            // Opening or closing a tab can move the tabs in memory, so this reference must not be
            // used after new_tab or close_tab.
            Tab& tab = browser.active_tab();
            if constexpr (std::is_same_v<A, action::SelectTab>) {
                select_tab(browser, a.tab);
            } else if constexpr (std::is_same_v<A, action::CloseTab>) {
                close_tab(browser, a.tab);
            } else if constexpr (std::is_same_v<A, action::NewTab>) {
                new_tab(browser);
            } else if constexpr (std::is_same_v<A, action::Back>) {
                go_back(tab);
            } else if constexpr (std::is_same_v<A, action::Forward>) {
                go_forward(tab);
            } else if constexpr (std::is_same_v<A, action::Reload>) {
                reload(tab);
            } else if constexpr (std::is_same_v<A, action::Home>) {
                navigate_tab(tab, "", true);
            } else if constexpr (std::is_same_v<A, action::AddressBar> ||
                                 std::is_same_v<A, action::StartSearch>) {
                // A second click on a focused field keeps what has been typed; FocusAddress below
                // clears it regardless.
                if (!browser.address_focus) {
                    browser.address_text.clear();
                    browser.address_focus = true;
                }
            } else if constexpr (std::is_same_v<A, action::FocusAddress>) {
                browser.address_text.clear();
                browser.address_focus = true;
            } else if constexpr (std::is_same_v<A, action::ToggleMenu>) {
                auto menu = static_cast<Menu>(a.menu);
                if (browser.open_menu == menu)
                    browser.open_menu.reset();
                else
                    browser.open_menu = menu;
            } else if constexpr (std::is_same_v<A, action::CloseMenu>) {
                browser.open_menu.reset();
            } else if constexpr (std::is_same_v<A, action::MenuPanel>) {
                // The body of a menu swallows the click.
            } else if constexpr (std::is_same_v<A, action::SetSearchEngine>) {
                browser.preferences.search_engine = a.engine;
                if (browser.open_menu == Menu::SearchEngine) browser.open_menu.reset();
            } else if constexpr (std::is_same_v<A, action::ToggleAnimations>) {
                browser.preferences.animations = !browser.preferences.animations;
            } else if constexpr (std::is_same_v<A, action::ToggleLanguage>) {
                browser.preferences.language = browser.preferences.language == Language::Russian
                                                   ? Language::English
                                                   : Language::Russian;
            } else if constexpr (std::is_same_v<A, action::Open>) {
                navigate_tab(tab, a.address, true);
            } else if constexpr (std::is_same_v<A, action::ToggleBookmark>) {
                toggle_bookmark(browser);
                browser.open_menu = Menu::Bookmarks;
            } else if constexpr (std::is_same_v<A, action::ShowBookmarks>) {
                browser.open_menu = Menu::Bookmarks;
            } else if constexpr (std::is_same_v<A, action::ShowHistory>) {
                browser.open_menu = Menu::History;
            }
        },
        action);

    // Runs after the visitor because the active tab or its address may have changed by then, which
    // would leave the cached frame and the field text out of date.
    if (number <= 6 || number >= 16) {
        browser.page_cache.reset();
        sync_address(browser);
    }
    if (number >= 13 && number <= 15) browser.preferences.save(Preferences::path());
}

bool click_page(Browser& browser, float x, float y, float window_width) {
    browser.address_focus = false;
    if (!browser.page_cache) return false;
    // In a window 800 wide the point (100, 200) becomes (50, 106); at 600 wide no rail is
    // subtracted and it becomes (100, 106).
    float px = x - (window_width >= rail_min_window_width ? rail_width : 0);
    float py = y - chrome_height;
    const auto& targets = browser.page_cache->targets;
    auto hit = std::find_if(targets.rbegin(), targets.rend(), [px, py](const app::ClickTarget& t) {
        return px >= t.rect.x && px < t.rect.right() && py >= t.rect.y && py < t.rect.bottom();
    });
    if (hit == targets.rend()) return false;
    app::ClickTarget target = *hit;  // the cache may be dropped below

    bool changed = false;
    Tab& tab = browser.active_tab();
    if (tab.page && tab.page->click(target.node)) {
        browser.page_cache.reset();
        changed = true;
    }
    if (!target.href) return changed;
    auto base = url::parse(tab.address);
    if (!base) return changed;
    auto resolved = url::parse(*target.href, *base);
    if (!resolved) return changed;
    std::string address = resolved->href();
    bool web = resolved->scheme() == "http" || resolved->scheme() == "https";
    bool local = tab.address.starts_with("file:///") && address.starts_with("file:///");
    if (web || local) {
        apply_action(browser, action::Open{address});
        changed = true;
    }
    return changed;
}

void escape(Browser& browser) {
    browser.open_menu.reset();
    sync_address(browser);
}

}  // namespace tavnor::shell
