// Command-line parsing for the tavnor executable: which page to open and whether to
// draw it headless into a PNG. Used by main().
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>

namespace tavnor::app {

struct CommandLine {
    std::optional<std::string> page;    // the page argument, as given
    std::optional<std::string> output;  // present: render mode, the PNG path
};

inline constexpr const char* usage_render = "Usage: tavnor --render output.png [page.html]";
inline constexpr const char* usage_plain = "Usage: tavnor [page.html]";

// Arguments after the program name, in order. Fails with one of the two usage texts.
std::expected<CommandLine, std::string> parse_command_line(std::span<const std::string> args);

}  // namespace tavnor::app
