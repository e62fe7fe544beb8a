// Turning the program's artwork into pixmaps at start-up: the toolbar icons cut from
// their sheet, the settings gear (rendered from SVG when the program is built), and the
// start-page backdrop.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/error.h"
#include "render/frame.h"

namespace tavnor::shell {

constexpr std::uint32_t sheet_icon_side = 64;
constexpr std::size_t sheet_icon_count = 18;
constexpr std::uint32_t gear_side = 48;
// The gear's strokes are drawn in the chrome's icon colour.
constexpr std::string_view gear_colour = "#ded5f5";

// Decodes the sheet PNG and cuts it left to right into sheet_icon_count squares.
// "icon missing" when the sheet is too small for them; a decoding error as it is.
std::expected<std::vector<render::Frame>, app::Error> cut_icon_sheet(
    std::span<const std::uint8_t> png);

// Renders an SVG icon at twice its size into a gear_side square, with currentColor
// replaced by gear_colour. The SVG parser's message when it cannot be read. Used by the
// build for the stored gear and by the tests (gear.cpp, which links librsvg).
std::expected<render::Frame, app::Error> render_gear(std::string_view svg);

// The gear as the build rendered it from the program's SVG with render_gear (the
// embedded gear_rgba). "icon size" when the stored pixels do not fill the square.
std::expected<render::Frame, app::Error> prerendered_gear();

// Decodes a PNG into a pixmap (the backdrop).
std::expected<render::Frame, app::Error> decode_picture(std::span<const std::uint8_t> png);

// The embedded start-page backdrop, decoded on the first call and shared by every later
// one (any thread); the decoding error each time when it cannot be decoded.
std::expected<std::shared_ptr<const render::Frame>, app::Error> start_page_backdrop();

}  // namespace tavnor::shell
