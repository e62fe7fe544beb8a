// Reading the start of a small file that must be an ordinary file, such as the
// settings file, without the check-then-open race: a FIFO or device put at the path
// between a check and the open would block the open or never end. Lives here because
// opening without blocking and asking the descriptor what it is differ between systems.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavnor::platform {

// At most `limit` bytes from the start of the regular file at `path` (symbolic links
// are followed). The file is opened without blocking and its type is checked on the
// opened descriptor; anything but a regular file is refused with
// std::errc::invalid_argument, as are failures to open or read with their error.
std::expected<std::string, std::error_code> read_regular_file(const std::filesystem::path& path,
                                                              std::size_t limit);

}  // namespace tavnor::platform
