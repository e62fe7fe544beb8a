// Coverage bitmaps of rendered glyphs, keyed by font, glyph and size. Drawing
// from the cache gives exactly the pixels of rendering afresh: a glyph is always
// rendered at the pixel origin and placed by whole pixels. Internal to render.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/font.h"

namespace tavnor::render {

struct GlyphBitmap {
    int left = 0;  // from the pen position to the bitmap's left column
    int top = 0;   // from the baseline up to the bitmap's top row
    std::uint32_t width = 0;
    std::uint32_t rows = 0;
    const std::uint8_t* coverage = nullptr;  // rows * width bytes, valid until the next get()
};

class GlyphCache {
  public:
    // The bitmap of glyph in font (list position font_index) at size26 (26.6 pixels);
    // an empty bitmap when the glyph cannot be rendered.
    GlyphBitmap get(Font& font, std::size_t font_index, std::uint32_t glyph, int size26);

  private:
    struct Entry {
        int left = 0;
        int top = 0;
        std::uint32_t width = 0;
        std::uint32_t rows = 0;
        std::size_t offset = 0;  // into bytes_
    };
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace tavnor::render
