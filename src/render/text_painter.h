// Draws one Text command: splits it into lines and into runs by font, lets
// HarfBuzz position each run, and blends each glyph's coverage into the frame
// through the clip. Internal to the render package; the caller has checked the
// command and charged the text budget.
#pragma once

#include <hb.h>

#include <cstdint>
#include <vector>

#include "render/command.h"
#include "render/font_set.h"
#include "render/glyph_cache.h"

namespace tavnor::render {

class TextPainter {
  public:
    TextPainter();
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Paints text into frame pixels (premultiplied RGBA, stride width * 4), only
    // where pixel centres lie inside clip.
    void paint(FontSet& fonts, const Command::Text& text, const Rect& clip, std::uint8_t* pixels,
               std::uint32_t width, std::uint32_t height);

  private:
    struct Run {
        std::size_t begin = 0;  // into chars_
        std::size_t end = 0;
        std::uint8_t font = 0;
    };
    void paint_line(FontSet& fonts, const Command::Text& text, double baseline, const Rect& clip,
                    std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);

    hb_buffer_t* buffer_ = nullptr;
    GlyphCache glyphs_;
    std::vector<std::uint32_t> chars_;  // the current line, decoded
    std::vector<Run> runs_;
};

}  // namespace tavnor::render
