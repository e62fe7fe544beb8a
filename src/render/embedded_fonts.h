// Font files compiled into the program, so text renders without any installed font.
#pragma once

#include <cstddef>

namespace tavnor::assets {

// DejaVu Sans Book 2.37 (assets/fonts/DejaVuSans.ttf).
extern const unsigned char dejavu_sans[];
extern const std::size_t dejavu_sans_size;

}  // namespace tavnor::assets
