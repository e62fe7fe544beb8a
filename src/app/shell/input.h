// What the window loop turns a pass of input into: at most one Action, and how that
// action changes the browser. Kept apart from the window so that tests can drive the
// browser state without one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/shell/action.h"
#include "app/shell/browser.h"

namespace tavnor::shell {

inline constexpr std::size_t max_address_bytes = 2048;
inline constexpr float wheel_step = 40;

// The window's character receiver: appends a typed character to the address text
// while the field has the focus. Control characters are ignored; a character that
// would take the text past 2,048 bytes is dropped.
void type_character(Browser& browser, char32_t c);

// Removes the last character (not byte) of the address text.
void erase_character(Browser& browser);

// The action under a point: the chrome's rectangles are tested from the last drawn.
std::optional<Action> action_at(const Browser& browser, float x, float y);

// Applies one action to the browser, as the loop does after collecting input.
void apply_action(Browser& browser, const Action& action);

// A click in the page area at window point (x, y) when no action was hit and no menu
// was open: delivers it to the page and follows a link. True when something changed.
bool click_page(Browser& browser, float x, float y, float window_width);

// Escape: closes the menu and puts the tab's address back in the field.
void escape(Browser& browser);

}  // namespace tavnor::shell
