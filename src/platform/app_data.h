// Where the browser keeps its settings on this operating system. Used by the
// preferences reader and writer.
#pragma once

#include <filesystem>
#include <optional>

namespace tavnor::platform {

// The folder for tavnor's settings: %APPDATA%\tavnor on Windows; on other systems
// $APPDATA/tavnor when APPDATA is set, else $XDG_CONFIG_HOME/tavnor, else
// $HOME/.config/tavnor. Nothing when none of those is set (or set but empty).
// The folder is not created here.
std::optional<std::filesystem::path> settings_dir();

}  // namespace tavnor::platform
