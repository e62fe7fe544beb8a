// File-system helpers whose behaviour differs between systems: making a page path
// absolute with links resolved. Used by start-up to turn a page argument into an address.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavnor::platform {

// Absolute form of `path` with every symbolic link resolved; the path must exist.
std::expected<std::filesystem::path, std::error_code> canonicalize(
    const std::filesystem::path& path);

}  // namespace tavnor::platform
