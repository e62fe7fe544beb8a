// What every tavnor-dump subcommand starts from: the file parsed as the page loader
// parses pages, and the optional viewport arguments.
#pragma once

#include <expected>
#include <optional>
#include <string_view>

#include "html/parse_result.h"

namespace tavnor::dump {

inline constexpr float default_width = 1390;
inline constexpr float default_height = 806;

// The file at `path` parsed with the page loader's options. On failure the reason is
// printed (a read error on standard error as "tavnor-dump COMMAND: …", a parse error
// as "#failed ERROR" on standard output) and the exit status is returned instead.
std::expected<html::ParseResult, int> parse_file(std::string_view command, std::string_view path);

// A whole argument read as a decimal number.
std::optional<float> number_argument(std::string_view text);

}  // namespace tavnor::dump
