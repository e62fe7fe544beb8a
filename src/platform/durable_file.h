// Replacing a small file so that readers see either the old contents or the new ones,
// never a torn write: the settings file uses it. Lives here because creating, syncing and
// closing a file are system calls that differ between systems.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tavnor::platform {

// Creates the parent folders, writes `contents` to a fresh temporary file beside
// `path` (named from the process id and the time in nanoseconds, created
// exclusively), forces it to disk and renames it over `path`. On any failure the
// temporary file is removed and `path` is left as it was.
std::expected<void, std::error_code> replace_file_durably(const std::filesystem::path& path,
                                                          std::string_view contents);

// The temporary name used for `path`: "<path>.<pid>-<nanoseconds>.tmp".
std::filesystem::path temporary_sibling(const std::filesystem::path& path);

}  // namespace tavnor::platform
