/*
 * Shapes text runs through a single reused HarfBuzz buffer and keeps results under a key of font
 * index, size and characters. A cached run skips HarfBuzz; a new one is shaped by shape_into and
 * stored, and an overlong one goes to a scratch vector that the next overlong run overwrites.
 */
#include "render/run_shaper.h"

#include <iterator>

namespace tavnor::render {

namespace {

// Kerning on; ligatures off, so that every drawn glyph is one measured character.
const hb_feature_t shaping_features[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Runs longer than this are shaped afresh each time; the cache holds at most so
// many glyphs in all and starts over when full.
constexpr std::size_t max_cached_run_chars = 512;
constexpr std::size_t max_cached_glyphs = 256 * 1024;

}  // namespace

RunShaper::RunShaper() : buffer_(hb_buffer_create()) {}
RunShaper::~RunShaper() {
    hb_buffer_destroy(buffer_);
}

void RunShaper::shape_into(Font& font, int size26, std::u32string_view chars,
                           std::vector<ShapedGlyph>& out) {
    // Clearing also resets direction, script and language, so they are guessed anew for each run.
    hb_buffer_clear_contents(buffer_);
    static_assert(sizeof(char32_t) == sizeof(std::uint32_t));
    hb_buffer_add_utf32(buffer_, reinterpret_cast<const std::uint32_t*>(chars.data()),
                        static_cast<int>(chars.size()), 0, static_cast<int>(chars.size()));
    hb_buffer_guess_segment_properties(buffer_);
    hb_shape(font.shaper_at(size26), buffer_, shaping_features, std::size(shaping_features));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
    // The count is HarfBuzz's, not chars.size(): composing a letter with its mark can make them
    // differ.
    out.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds a glyph index in the font, no longer a character.
        out[i] = {infos[i].codepoint, positions[i].x_advance, positions[i].x_offset,
                  positions[i].y_offset};
    }
}

std::span<const ShapedGlyph> RunShaper::shape(Font& font, std::size_t font_index, int size26,
                                              std::u32string_view chars) {
    if (chars.size() > max_cached_run_chars) {
        shape_into(font, size26, chars, uncached_);
        return uncached_;
    }
    key_.clear();
    // Two fixed leading elements keep keys unambiguous: font 1 at size 896 with "Hi" gives {1,
    // 896, 'H', 'i'}. An index must keep meaning the same font, since the Font itself is not
    // compared.
    key_.push_back(static_cast<char32_t>(font_index));
    key_.push_back(static_cast<char32_t>(size26));
    key_.append(chars);
    if (auto it = cache_.find(key_); it != cache_.end()) return it->second;

    std::vector<ShapedGlyph> glyphs;
    shape_into(font, size26, chars, glyphs);
    if (cached_glyphs_ + glyphs.size() > max_cached_glyphs) {
        cache_.clear();
        cached_glyphs_ = 0;
    }
    // Counted before the move below empties the vector.
    cached_glyphs_ += glyphs.size();
    return cache_.emplace(key_, std::move(glyphs)).first->second;
}

}  // namespace tavnor::render
