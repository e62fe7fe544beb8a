/*
 * Uses the overload of std::filesystem::canonical that reports failure through an error code, so a
 * missing file does not throw.
 */
#include "platform/paths.h"

namespace tavnor::platform {

std::expected<std::filesystem::path, std::error_code> canonicalize(
    const std::filesystem::path& path) {
    std::error_code error;
    auto result = std::filesystem::canonical(path, error);
    if (error) return std::unexpected(error);
    return result;
}

}  // namespace tavnor::platform
