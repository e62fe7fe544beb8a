// Glyphs and positions of one run of text in one font, from HarfBuzz (kerning
// on, ligatures off), remembered between frames: a page redrawn while scrolling
// shapes the same runs again. Shaping is deterministic, so a remembered result
// is exactly a fresh one. Internal to the render package.
#pragma once

#include <hb.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/font.h"

namespace tavnor::render {

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    // In 1/64 pixel.
    std::int32_t x_advance = 0;
    std::int32_t x_offset = 0;
    std::int32_t y_offset = 0;
};

class RunShaper {
  public:
    RunShaper();
    ~RunShaper();
    RunShaper(const RunShaper&) = delete;
    RunShaper& operator=(const RunShaper&) = delete;

    // The shaped run; valid until the next call.
    std::span<const ShapedGlyph> shape(Font& font, std::size_t font_index, int size26,
                                       std::u32string_view chars);

  private:
    void shape_into(Font& font, int size26, std::u32string_view chars,
                    std::vector<ShapedGlyph>& out);

    hb_buffer_t* buffer_ = nullptr;
    std::u32string key_;  // font index, size, then the characters
    std::unordered_map<std::u32string, std::vector<ShapedGlyph>> cache_;
    std::size_t cached_glyphs_ = 0;
    std::vector<ShapedGlyph> uncached_;
};

}  // namespace tavnor::render
