/*
 * Renders a glyph on its first request and serves repeats from one shared byte buffer. Entries
 * hold offsets into that buffer, since growth may move it, so both containers must be emptied
 * together.
 */
#include "render/glyph_cache.h"

#include <cstring>

namespace tavnor::render {

namespace {
// Bytes of coverage kept at most; past that the cache starts over, so that many
// sizes of many distinct glyphs cannot exhaust memory.
constexpr std::size_t max_cached_bytes = 16 * 1024 * 1024;
constexpr std::size_t max_cached_glyphs = 65'536;
}  // namespace

GlyphBitmap GlyphCache::get(Font& font, std::size_t font_index, std::uint32_t glyph, int size26) {
    // Font index in the top 8 bits, size in the next 24, glyph in the low 32; 256 pixels is 16384
    // in 26.6 form, which fits.
    const std::uint64_t key = (static_cast<std::uint64_t>(font_index) << 56) |
                              (static_cast<std::uint64_t>(size26) << 32) | glyph;
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // A glyph that fails to render is stored as this empty entry, so repeats don't retry it
        // until the cache is cleared.
        Entry entry;
        if (const FT_GlyphSlotRec_* slot = font.render_glyph(glyph, size26)) {
            const FT_Bitmap& bitmap = slot->bitmap;
            const std::size_t size = static_cast<std::size_t>(bitmap.width) * bitmap.rows;
            if (bytes_.size() + size > max_cached_bytes || entries_.size() >= max_cached_glyphs) {
                entries_.clear();
                bytes_.clear();
            }
            entry = {slot->bitmap_left, slot->bitmap_top, bitmap.width, bitmap.rows, bytes_.size()};
            bytes_.resize(bytes_.size() + size);
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // The pitch may exceed the width or be negative, so rows are copied singly into a
                // tightly packed block.
                const unsigned char* source =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                std::memcpy(
                    bytes_.data() + entry.offset + static_cast<std::size_t>(row) * bitmap.width,
                    source, bitmap.width);
            }
        }
        it = entries_.emplace(key, entry).first;
    }
    const Entry& e = it->second;
    return {e.left, e.top, e.width, e.rows, bytes_.data() + e.offset};
}

}  // namespace tavnor::render
