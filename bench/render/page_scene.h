// A page-like command list for 1440 x 900 frames, shared by the render benchmarks:
// about 500 rectangles, 150 text runs of 20 characters, 10 images and a few clips.
#pragma once

#include <vector>

#include "render/command.h"

namespace tavnor::render::bench {

inline constexpr std::uint32_t page_width = 1440;
inline constexpr std::uint32_t page_height = 900;

std::vector<Command> page_scene();

}  // namespace tavnor::render::bench
