// One parsed font: FreeType reads outlines and rasterises coverage, HarfBuzz
// positions glyphs. Internal to the render package.
#pragma once

#include <ft2build.h>

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include FT_FREETYPE_H
#include <hb.h>

#include "render/error.h"

namespace tavnor::render {

// Font bytes and whatever keeps them alive (nothing for program data).
struct FontBytes {
    std::span<const std::uint8_t> bytes;
    std::shared_ptr<const void> owner;
};

// Vertical metrics in font units, as the layout of lines uses them.
struct VerticalMetrics {
    int ascender = 0;   // above the baseline, positive
    int descender = 0;  // below the baseline, negative
    int line_gap = 0;
};

class Font {
  public:
    // Parses face face_index of data; Font when FreeType or HarfBuzz refuse it.
    static std::expected<std::unique_ptr<Font>, Error> load(FT_Library library, FontBytes data,
                                                            unsigned face_index);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The glyph for c in the character map, 0 (missing glyph) when absent.
    std::uint32_t glyph_for(char32_t c) const;
    // Unscaled horizontal advance of a glyph, in font units.
    int advance_units(std::uint32_t glyph) const;
    int units_per_em() const { return units_per_em_; }
    const VerticalMetrics& vertical() const { return vertical_; }
    // How far, in font units, any glyph's outline reaches from its origin in any
    // direction (from the font's bounding box).
    int ink_reach_units() const { return ink_reach_; }

    // The shaping font, scaled so that positions come out in 1/64 pixel at size26
    // (the size in 26.6 fixed point).
    hb_font_t* shaper_at(int size26);

    // Renders a glyph unhinted at size26 into an 8-bit coverage bitmap held by the
    // FreeType face until the next call; nullptr when it cannot be rendered.
    const FT_GlyphSlotRec_* render_glyph(std::uint32_t glyph, int size26);

  private:
    Font() = default;
    FontBytes data_;
    FT_Face face_ = nullptr;
    hb_face_t* hb_face_ = nullptr;
    hb_font_t* hb_font_ = nullptr;
    int units_per_em_ = 0;
    VerticalMetrics vertical_;
    int ink_reach_ = 0;
    int shaper_size26_ = -1;
    int face_size26_ = -1;
};

}  // namespace tavnor::render
