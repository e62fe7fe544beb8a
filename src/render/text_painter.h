// Draws one Text command: splits it into lines and into runs by font, lets
// HarfBuzz position each run, and blends each glyph's coverage into the frame
// through the clip. Internal to the render package; the caller has checked the
// command and charged the text budget.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/command.h"
#include "render/font_set.h"
#include "render/glyph_blend.h"
#include "render/glyph_cache.h"
#include "render/run_shaper.h"

namespace tavnor::render {

class TextPainter {
  public:
    // Paints text into frame pixels (premultiplied RGBA, stride width * 4), only
    // where pixel centres lie inside clip.
    void paint(FontSet& fonts, const Command::Text& text, const Rect& clip, std::uint8_t* pixels,
               std::uint32_t width, std::uint32_t height);

  private:
    struct Run {
        std::size_t begin = 0;  // into line_
        std::size_t end = 0;
        std::uint8_t font = 0;
    };
    // Where one command's glyphs go.
    struct Target {
        std::uint8_t* pixels;
        std::uint32_t width;
        PixelBounds bounds;  // pixels inside the clip
        double clip_left, clip_right;
        Color color;
        std::array<std::uint8_t, 256> alpha;  // per coverage value
    };
    void paint_line(FontSet& fonts, const Command::Text& text, double baseline,
                    const Target& target);
    void blend_glyph(const GlyphBitmap& glyph, std::int64_t left, std::int64_t top,
                     const Target& target) const;

    GlyphCache glyphs_;
    RunShaper shaper_;
    std::u32string line_;  // the current line, decoded
    std::vector<Run> runs_;
};

}  // namespace tavnor::render
