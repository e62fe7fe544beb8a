// The event loop of window mode. One pass: take a finished navigation, read wheel,
// pointer and keys, turn them into at most one action, apply it, and present a new
// picture only when something changed.
#include "app/shell/window.h"

#include <vector>

#include "app/page.h"
#include "app/shell/destination.h"
#include "app/shell/input.h"
#include "app/shell/navigation.h"
#include "app/shell/utf8.h"
#include "platform/window.h"

namespace tavnor::shell {

namespace {

// Window sizes, inclusive, for which the loop draws; outside them a pass ends before any input is
// handled.
constexpr int min_width = 350, max_width = 4096;
constexpr int min_height = 260, max_height = 4096;

// The keyboard's action for this pass; later checks win, as the key table orders them.
// Escape acts at once (closing a menu, restoring the address) and sets `changed`, since
// the picture still shows the menu until it is drawn again.
std::optional<Action> key_action(platform::Window& window, Browser& browser, bool& changed) {
    using platform::Key;
    std::optional<Action> chosen;
    if (window.just_pressed(Key::Escape)) {
        escape(browser);
        changed = true;
    }
    // The Ctrl shortcuts are not exclusive: with T and W pressed in one pass, W overwrites T's
    // choice, and F5 or Enter below would overwrite both.
    if (window.ctrl()) {
        if (window.just_pressed(Key::T)) chosen = action::NewTab{};
        if (window.just_pressed(Key::W)) chosen = action::CloseTab{browser.active};
        if (window.just_pressed(Key::L)) chosen = action::FocusAddress{};
        if (window.just_pressed(Key::Comma))
            chosen = action::ToggleMenu{static_cast<std::uint8_t>(Menu::Settings)};
    }
    if (window.just_pressed(Key::F5)) chosen = action::Reload{};
    if (browser.address_focus) {
        // Backspace edits the text at once instead of becoming an action; the caller notices by
        // comparing the address with the one last drawn.
        if (window.pressed_with_repeat(Key::Backspace)) erase_character(browser);
        // Trimming only decides whether there is anything to open, so Enter on a blank field does
        // nothing; `destination` still receives the text as typed.
        if (window.just_pressed(Key::Enter) && !utf8::trim(browser.address_text).empty())
            chosen =
                action::Open{destination(browser.address_text, browser.preferences.search_engine)};
    }
    return chosen;
}

}  // namespace

std::expected<void, app::Error> run_window(Browser& browser) {
    platform::WindowOptions options{.title = "tavnor",
                                    .width = window_width,
                                    .height = window_height,
                                    .resizable = true,
                                    .frames_per_second = 60};
    auto created = platform::Window::create(options);
    if (!created) return std::unexpected(app::Error::message(created.error()));
    // `created` owns the window until this function returns, so the reference stays valid for the
    // whole loop.
    platform::Window& window = **created;
    // The receiver keeps a reference to the caller's browser, which must therefore stay in place
    // while the window exists.
    window.set_char_receiver([&browser](char32_t c) { type_character(browser, c); });

    // The last picture and what it was drawn for. The sizes start at 0, below the accepted
    // minimum, so the first pass that gets through always draws.
    std::vector<std::uint32_t> presented;
    int presented_width = 0, presented_height = 0;
    std::string presented_address;
    bool was_pressed = false;
    std::optional<Action> hovered;

    while (true) {
        window.process_messages();
        if (!window.is_open()) return {};
        auto [width, height] = window.size();
        // Waiting for the frame before `continue` keeps this branch from spinning. `was_pressed`
        // and `hovered` keep their values from the last full pass.
        if (width < min_width || width > max_width || height < min_height || height > max_height) {
            window.wait_frame();
            continue;
        }
        bool changed = width != presented_width || height != presented_height;

        Tab& tab = browser.active_tab();
        if (complete_navigation(tab)) {
            browser.page_cache.reset();
            changed = true;
            // While the address field has the focus its text is left alone, so a navigation that
            // finishes meanwhile does not wipe what the user is typing.
            if (!browser.address_focus) browser.address_text = browser.active_tab().address;
        }

        // Results of the page's fetches and module loads that arrived since the last
        // pass; one that changed the document needs a new layout, not the cached scene.
        if (auto& page = browser.active_tab().page; page && page->poll_host()) {
            browser.page_cache.reset();
            changed = true;
        }

        if (float wheel = window.wheel(); wheel != 0) {
            browser.active_tab().scroll -= wheel_step * wheel;
            changed = true;
        }

        auto pointer = window.mouse();
        bool pressed = window.left_button();
        std::optional<Action> now_hovered =
            pointer ? action_at(browser, pointer->first, pointer->second) : std::nullopt;
        bool text_field =
            now_hovered && (std::holds_alternative<action::AddressBar>(*now_hovered) ||
                            std::holds_alternative<action::StartSearch>(*now_hovered));
        window.set_cursor(text_field ? platform::Cursor::Text : platform::Cursor::Arrow);
        auto clock = Activity::Clock::now();
        // Compares with the previous pass, so a resting pointer or a held button causes no further
        // updates or redraws by itself.
        if (now_hovered != hovered || pressed != was_pressed) {
            browser.activity.update(now_hovered, pressed, browser.preferences.animations, clock);
            changed = true;
        }
        // A running animation needs a new picture in each pass even without input; it is tested
        // against the same clock value that `update` received.
        if (browser.activity.animating(browser.preferences.animations, clock)) changed = true;
        hovered = now_hovered;

        std::optional<Action> chosen;
        // Acts only on the pass where the button goes down, so holding it does not repeat the
        // action. A control under the pointer comes first, then closing an open menu, and only
        // then the page: a click beside an open menu closes it without also reaching the page.
        if (pressed && !was_pressed && pointer) {
            if (now_hovered) {
                chosen = now_hovered;
            } else if (browser.open_menu) {
                chosen = action::CloseMenu{};
            } else if (click_page(browser, pointer->first, pointer->second,
                                  static_cast<float>(width))) {
                changed = true;
            }
        }
        // Must follow both comparisons above; set earlier, it would hide the press from them.
        was_pressed = pressed;
        // A key's action replaces the click's, so at most one action is applied per pass.
        // `changed` is passed along because Escape has its effect without returning an action.
        if (auto from_keys = key_action(window, browser, changed)) chosen = from_keys;
        if (chosen) {
            apply_action(browser, *chosen);
            changed = true;
        }

        // The address comparison catches edits made by typing or Backspace, neither of which sets
        // `changed`.
        if (changed || browser.address_text != presented_address) {
            auto frame =
                browser.draw(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
            if (!frame) return std::unexpected(frame.error());
            presented = frame->window_pixels();
            presented_width = width;
            presented_height = height;
            presented_address = browser.address_text;
        }
        // Runs in every full pass, with the kept pixels when nothing was redrawn, and with the
        // size they were drawn at.
        auto shown = window.present(presented, presented_width, presented_height, presented_width);
        if (!shown) return std::unexpected(app::Error::message(shown.error()));
        window.wait_frame();
    }
}

}  // namespace tavnor::shell
