// A quick way through the commonest PNG: 8-bit RGBA, not interlaced, with nothing but
// its header, data and end chunks (the program's own artwork is such). Internal to the
// render package: Frame::from_png tries it first and uses libpng for everything else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "render/frame.h"

namespace tavnor::render {

// The premultiplied frame, exactly as libpng's decoding would give it, when `png` is a
// flawless PNG of that kind (every checksum right, nothing after its end chunk) whose
// size frame_size_allowed accepts; nothing otherwise, and libpng then decodes it (or
// says what is wrong). The data is inflated by libdeflate straight into the frame's
// buffer, where the rows are unfiltered and moved into place.
std::optional<Frame> decode_plain_png(std::span<const std::uint8_t> png);

}  // namespace tavnor::render
