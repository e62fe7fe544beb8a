// Settings-folder lookup. Empty variables count as unset, as a relative path from an
// empty XDG_CONFIG_HOME would land in the working directory.
#include "platform/app_data.h"

#include <cstdlib>
#include <string_view>

namespace tavnor::platform {
namespace {

std::optional<std::filesystem::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> settings_dir() {
    if (auto appdata = env_path("APPDATA")) return *appdata / "tavnor";
#ifndef _WIN32
    if (auto xdg = env_path("XDG_CONFIG_HOME")) return *xdg / "tavnor";
    if (auto home = env_path("HOME")) return *home / ".config" / "tavnor";
#endif
    return std::nullopt;
}

}  // namespace tavnor::platform
