// Window mode: opens the browser window and runs the event loop on the main thread
// until the window is closed.
#pragma once

#include <expected>

#include "app/error.h"
#include "app/shell/browser.h"

namespace tavnor::shell {

inline constexpr int window_width = 1100;
inline constexpr int window_height = 740;

// Returns when the window has been closed; a window, draw or presentation failure
// ends the loop with that error.
std::expected<void, app::Error> run_window(Browser& browser);

}  // namespace tavnor::shell
