#include "render/text_painter.h"

#include <algorithm>
#include <cmath>

#include "render/glyph_blend.h"
#include "render/utf8.h"

namespace tavnor::render {

namespace {

// Kerning on; ligatures off, so that every drawn glyph is one measured character.
const hb_feature_t shaping_features[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

struct LineMetrics {
    double ascent = 0;  // pixels above the baseline
    double height = 0;  // ascent + descent + line gap
};

LineMetrics line_metrics(FontSet& fonts, std::size_t font, double size) {
    const Font& f = fonts.font(font);
    const double scale = size / f.units_per_em();
    const VerticalMetrics& v = f.vertical();
    return {v.ascender * scale, (v.ascender - v.descender + v.line_gap) * scale};
}

void blend_glyph(const GlyphBitmap& glyph, std::int64_t left, std::int64_t top, const Color& color,
                 const PixelBounds& bounds, std::uint8_t* pixels, std::uint32_t width) {
    const std::int64_t col0 = std::max<std::int64_t>(0, bounds.x0 - left);
    const std::int64_t col1 = std::min<std::int64_t>(glyph.width, bounds.x1 - left);
    const std::int64_t row0 = std::max<std::int64_t>(0, bounds.y0 - top);
    const std::int64_t row1 = std::min<std::int64_t>(glyph.rows, bounds.y1 - top);
    for (std::int64_t row = row0; row < row1; ++row) {
        const std::uint8_t* coverage = glyph.coverage + row * glyph.width;
        std::uint8_t* out = pixels + ((top + row) * width + left) * 4;
        for (std::int64_t col = col0; col < col1; ++col) {
            if (coverage[col] != 0) blend_coverage(out + col * 4, color, coverage[col]);
        }
    }
}

}  // namespace

TextPainter::TextPainter() : buffer_(hb_buffer_create()) {}
TextPainter::~TextPainter() {
    hb_buffer_destroy(buffer_);
}

void TextPainter::paint(FontSet& fonts, const Command::Text& text, const Rect& clip,
                        std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    const PixelBounds bounds = pixels_in_clip(clip, width, height);
    if (bounds.empty()) return;

    // Lines break only at line feeds; each line is as tall as its tallest font.
    double line_top = text.y;
    std::string_view rest = text.text;
    while (true) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);

        chars_.clear();
        runs_.clear();
        for (std::size_t pos = 0; pos < line.size();) {
            const char32_t c = next_char(line, pos);
            const std::uint8_t font = fonts.lookup(c).font;
            if (runs_.empty() || runs_.back().font != font)
                runs_.push_back({chars_.size(), chars_.size(), font});
            chars_.push_back(c);
            runs_.back().end = chars_.size();
        }
        LineMetrics metrics = line_metrics(fonts, 0, text.size);
        if (!runs_.empty()) metrics = {};
        for (const Run& run : runs_) {
            const LineMetrics m = line_metrics(fonts, run.font, text.size);
            metrics.ascent = std::max(metrics.ascent, m.ascent);
            metrics.height = std::max(metrics.height, m.height);
        }
        // Lines wholly below the clip end the text; a glyph reaches at most a line
        // height (twice the size, with margin) beyond its line box.
        const double reach = 2.0 * text.size + metrics.height;
        if (line_top - reach > bounds.y1) break;
        if (!runs_.empty() && line_top + reach >= bounds.y0) {
            paint_line(fonts, text, line_top + metrics.ascent, clip, pixels, width, height);
        }
        line_top += metrics.height;
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
    }
}

void TextPainter::paint_line(FontSet& fonts, const Command::Text& text, double baseline,
                             const Rect& clip, std::uint8_t* pixels, std::uint32_t width,
                             std::uint32_t height) {
    const PixelBounds bounds = pixels_in_clip(clip, width, height);
    const int size26 = static_cast<int>(std::lround(double{text.size} * 64));
    const double clip_left = clip.x;
    const double clip_right = double{clip.x} + clip.width;
    // A glyph's ink stays within about its size of its pen position; far beyond the
    // clip it is skipped before shaping details matter.
    const double margin = 4.0 * text.size + 2;

    double pen = text.x;  // in pixels
    for (const Run& run : runs_) {
        if (pen - margin > clip_right) return;  // every later glyph lies right of the clip
        Font& font = fonts.font(run.font);
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf32(buffer_, chars_.data() + run.begin,
                            static_cast<int>(run.end - run.begin), 0,
                            static_cast<int>(run.end - run.begin));
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(font.shaper_at(size26), buffer_, shaping_features, std::size(shaping_features));

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, &count);
        for (unsigned i = 0; i < count; ++i) {
            const double origin_x = pen + positions[i].x_offset / 64.0;
            const double origin_y = baseline - positions[i].y_offset / 64.0;
            pen += positions[i].x_advance / 64.0;
            if (origin_x - margin > clip_right) break;
            if (origin_x + margin < clip_left) continue;  // wholly left of the clip
            const GlyphBitmap glyph = glyphs_.get(font, run.font, infos[i].codepoint, size26);
            if (glyph.width == 0 || glyph.rows == 0) continue;
            const double left = origin_x + glyph.left;
            // The horizontal cull: left edge right of the clip, or right edge left of it.
            if (left > clip_right || left + glyph.width < clip_left) continue;
            const auto x = static_cast<std::int64_t>(std::floor(left));
            const auto y = static_cast<std::int64_t>(std::floor(origin_y - glyph.top));
            blend_glyph(glyph, x, y, text.color, bounds, pixels, width);
        }
    }
}

}  // namespace tavnor::render
