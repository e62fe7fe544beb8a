// The shell driver main() hands over to: builds the browser with its first tab, then
// either writes one picture of it (render mode) or runs the window until it closes.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "app/error.h"
#include "app/shell/browser.h"

namespace tavnor::shell {

// Size of the picture render mode writes.
constexpr std::uint32_t render_width = 1440;
constexpr std::uint32_t render_height = 900;

// `page`: the optional page argument; `output`: the PNG path, which selects render mode.
std::expected<void, app::Error> run(std::optional<std::string> page,
                                    std::optional<std::string> output);

// Render mode after start-up: draws the browser at render_width × render_height and
// saves it as a PNG at `output`.
std::expected<void, app::Error> render_to_file(Browser& browser,
                                               const std::filesystem::path& output);

}  // namespace tavnor::shell
