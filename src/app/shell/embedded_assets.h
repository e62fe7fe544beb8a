// The artwork compiled into the program (see assets.cmake): the icon sheet, the
// start-page backdrop, the settings gear's SVG text and the gear rendered from it at
// build time (premultiplied RGBA rows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavnor::assets {
extern const unsigned char icon_sheet_png[];
extern const std::size_t icon_sheet_png_size;
extern const unsigned char backdrop_png[];
extern const std::size_t backdrop_png_size;
extern const unsigned char settings_svg[];
extern const std::size_t settings_svg_size;
extern const unsigned char gear_rgba[];
extern const std::size_t gear_rgba_size;
}  // namespace tavnor::assets

namespace tavnor::shell {

inline std::span<const std::uint8_t> embedded(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const std::uint8_t*>(data), size};
}

}  // namespace tavnor::shell
