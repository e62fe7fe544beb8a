// Start-up of the browser state, common to window and render mode: fonts, icons, the
// gear, the settings, the backdrop, and the Browser holding the first tab.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>

#include "app/error.h"
#include "app/shell/browser.h"
#include "app/shell/tab.h"

namespace tavnor::shell {

// Builds the browser around `first_tab` with the settings read from `settings_path`.
// Errors: the font error, "icon missing", "icon size", the SVG or backdrop error.
std::expected<Browser, app::Error> start_browser(
    Tab first_tab, const std::optional<std::filesystem::path>& settings_path);

// The same with the settings file of this user (Preferences::path()).
std::expected<Browser, app::Error> start_browser(Tab first_tab);

}  // namespace tavnor::shell
