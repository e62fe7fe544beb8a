// Reading a local HTML file for navigation: a regular file, at most 8 MiB, UTF-8.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/error.h"

namespace tavnor::app {

inline constexpr std::size_t max_document_bytes = 8 * 1024 * 1024;

inline constexpr const char* not_regular_file = "Ожидается обычный файл";
inline constexpr const char* document_too_large = "HTML input exceeds the size limit";

// The file's text. Not a regular file (missing, a directory…) → "Ожидается обычный
// файл"; an open or read failure → the operating-system error; more than 8 MiB →
// "HTML input exceeds the size limit"; not UTF-8 → the decoder's message.
std::expected<std::string, Error> document(const std::filesystem::path& path);

// "invalid UTF-8 at byte N" for the first bad sequence, nothing for valid text.
std::optional<std::string> utf8_error(std::string_view text);

}  // namespace tavnor::app
