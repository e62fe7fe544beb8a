/*
 * Opens one set of font bytes in two libraries: FreeType looks up characters, reads advances and
 * draws coverage, and HarfBuzz shapes. Metrics and advances stay in font units, while shaper_at
 * and render_glyph take 26.6 pixel sizes. Both remember the last size set, and a new size in
 * shaper_at rescales the same font an earlier call returned.
 */
#include "render/font.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include FT_ADVANCES_H

namespace tavnor::render {

std::expected<std::unique_ptr<Font>, Error> Font::load(FT_Library library, FontBytes data,
                                                       unsigned face_index) {
    if (data.bytes.empty() || data.bytes.size() > std::numeric_limits<FT_Long>::max() ||
        face_index > 0xFFFF) {
        return std::unexpected(ErrorKind::Font);
    }
    std::unique_ptr<Font> font(new Font());
    // Both libraries read these bytes in place, so the font takes over their owner before either
    // opens them.
    font->data_ = std::move(data);
    const auto bytes = font->data_.bytes;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                           static_cast<FT_Long>(face_index), &font->face_) != 0) {
        font->face_ = nullptr;
        return std::unexpected(ErrorKind::Font);
    }
    // Only scalable fonts with a character map can be laid out and measured.
    if (!FT_IS_SCALABLE(font->face_) || font->face_->charmap == nullptr ||
        font->face_->units_per_EM == 0) {
        return std::unexpected(ErrorKind::Font);
    }
    font->units_per_em_ = font->face_->units_per_EM;
    // Box minimums are often negative, hence the absolute values: 1000 units per em and an xMin of
    // -4500 give a reach of 4500, not 4000.
    const FT_BBox& box = font->face_->bbox;
    // At least four ems, should a font's box understate its glyphs.
    font->ink_reach_ = static_cast<int>(
        std::max<FT_Pos>({4 * FT_Pos{font->units_per_em_}, std::abs(box.xMin), std::abs(box.xMax),
                          std::abs(box.yMin), std::abs(box.yMax)}));

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    font->hb_face_ = hb_face_create(blob, face_index);
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(font->hb_face_) == 0) return std::unexpected(ErrorKind::Font);
    font->hb_font_ = hb_font_create(font->hb_face_);

    // With the scale equal to the em, the extents come out in font units. shaper_size26_ stays at
    // -1, so the first shaper_at replaces this scale.
    hb_font_set_scale(font->hb_font_, font->units_per_em_, font->units_per_em_);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(font->hb_font_, &extents);
    font->vertical_ = {static_cast<int>(extents.ascender), static_cast<int>(extents.descender),
                       static_cast<int>(extents.line_gap)};
    return font;
}

Font::~Font() {
    // data_ is destroyed after this body, so the bytes outlast both faces.
    if (hb_font_) hb_font_destroy(hb_font_);
    if (hb_face_) hb_face_destroy(hb_face_);
    if (face_) FT_Done_Face(face_);
}

std::uint32_t Font::glyph_for(char32_t c) const {
    return FT_Get_Char_Index(face_, c);
}

int Font::advance_units(std::uint32_t glyph) const {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING, &advance) != 0)
        return 0;
    return static_cast<int>(advance);
}

hb_font_t* Font::shaper_at(int size26) {
    if (size26 != shaper_size26_) {
        hb_font_set_scale(hb_font_, size26, size26);
        shaper_size26_ = size26;
    }
    return hb_font_;
}

const FT_GlyphSlotRec_* Font::render_glyph(std::uint32_t glyph, int size26) {
    if (size26 != face_size26_) {
        // At 72 dpi a point is one pixel, so a size26 of 1024 gives 16 pixels per em. A size that
        // fails is not remembered and is tried again.
        if (FT_Set_Char_Size(face_, 0, size26, 72, 72) != 0) return nullptr;
        face_size26_ = size26;
    }
    // Unhinted outlines, so that the drawn glyphs match the unhinted advances.
    if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_RENDER) != 0) {
        return nullptr;
    }
    const FT_GlyphSlot slot = face_->glyph;
    // A blank glyph such as a space has zero width and passes whatever its pixel mode.
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.width != 0) return nullptr;
    return slot;
}

}  // namespace tavnor::render
