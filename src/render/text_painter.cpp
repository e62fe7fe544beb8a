#include "render/text_painter.h"

#include <algorithm>
#include <cmath>

#include "render/utf8.h"

namespace tavnor::render {

namespace {

struct LineMetrics {
    double ascent = 0;     // pixels above the baseline
    double height = 0;     // ascent + descent + line gap
    double ink_reach = 0;  // how far glyphs may reach from their origins
};

LineMetrics line_metrics(FontSet& fonts, std::size_t font, double size) {
    const Font& f = fonts.font(font);
    const double scale = size / f.units_per_em();
    const VerticalMetrics& v = f.vertical();
    return {v.ascender * scale, (v.ascender - v.descender + v.line_gap) * scale,
            f.ink_reach_units() * scale};
}

}  // namespace

void TextPainter::paint(FontSet& fonts, const Command::Text& text, const Rect& clip,
                        std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    Target target{
        pixels,     width, pixels_in_clip(clip, width, height), clip.x, double{clip.x} + clip.width,
        text.color, {}};
    if (target.bounds.empty()) return;
    for (std::uint32_t c = 0; c < 256; ++c) {
        target.alpha[c] = static_cast<std::uint8_t>(coverage_alpha(text.color.a, c));
    }

    // Lines break only at line feeds; each is as tall as its tallest font.
    double line_top = text.y;
    std::string_view rest = text.text;
    while (true) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, end);

        line_.clear();
        runs_.clear();
        for (std::size_t pos = 0; pos < line.size();) {
            const char32_t c = next_char(line, pos);
            const std::uint8_t font = fonts.lookup(c).font;
            if (runs_.empty() || runs_.back().font != font) {
                runs_.push_back({line_.size(), line_.size(), font});
            }
            line_.push_back(c);
            runs_.back().end = line_.size();
        }
        LineMetrics metrics = runs_.empty() ? line_metrics(fonts, 0, text.size) : LineMetrics{};
        for (const Run& run : runs_) {
            const LineMetrics m = line_metrics(fonts, run.font, text.size);
            metrics.ascent = std::max(metrics.ascent, m.ascent);
            metrics.height = std::max(metrics.height, m.height);
            metrics.ink_reach = std::max(metrics.ink_reach, m.ink_reach);
        }
        // Glyphs stay within their fonts' reach of the line box: lines further
        // from the clip draw nothing, and once one lies below it so do all after.
        const double reach = metrics.ink_reach + metrics.height + 2;
        if (line_top - reach > target.bounds.y1) break;
        if (!runs_.empty() && line_top + reach >= target.bounds.y0) {
            paint_line(fonts, text, line_top + metrics.ascent, target);
        }
        line_top += metrics.height;
        if (end == rest.size()) break;
        rest.remove_prefix(end + 1);
    }
}

void TextPainter::paint_line(FontSet& fonts, const Command::Text& text, double baseline,
                             const Target& target) {
    const int size26 = static_cast<int>(std::lround(double{text.size} * 64));
    double pen = text.x;  // in pixels
    for (const Run& run : runs_) {
        Font& font = fonts.font(run.font);
        // No glyph's ink reaches further from its origin than the font's bounding
        // box, so glyphs further than that from the clip are skipped unrendered.
        // Advances only move right: past the clip, so is every later glyph.
        const double margin =
            font.ink_reach_units() * (double{text.size} / font.units_per_em()) + 2;
        if (pen - margin > target.clip_right) return;
        const std::u32string_view chars(line_.data() + run.begin, run.end - run.begin);
        for (const ShapedGlyph& g : shaper_.shape(font, run.font, size26, chars)) {
            const double origin_x = pen + g.x_offset / 64.0;
            const double origin_y = baseline - g.y_offset / 64.0;
            pen += g.x_advance / 64.0;
            if (origin_x - margin > target.clip_right) return;
            if (origin_x + margin < target.clip_left) continue;
            const GlyphBitmap glyph = glyphs_.get(font, run.font, g.glyph, size26);
            if (glyph.width == 0 || glyph.rows == 0) continue;
            const double left = origin_x + glyph.left;
            // The horizontal cull: left edge right of the clip, or right edge left of it.
            if (left > target.clip_right || left + glyph.width < target.clip_left) continue;
            blend_glyph(glyph, static_cast<std::int64_t>(std::floor(left)),
                        static_cast<std::int64_t>(std::floor(origin_y - glyph.top)), target);
        }
    }
}

void TextPainter::blend_glyph(const GlyphBitmap& glyph, std::int64_t left, std::int64_t top,
                              const Target& target) const {
    const PixelBounds& b = target.bounds;
    const std::int64_t col0 = std::max<std::int64_t>(0, b.x0 - left);
    const std::int64_t col1 = std::min<std::int64_t>(glyph.width, b.x1 - left);
    const std::int64_t row0 = std::max<std::int64_t>(0, b.y0 - top);
    const std::int64_t row1 = std::min<std::int64_t>(glyph.rows, b.y1 - top);
    for (std::int64_t row = row0; row < row1; ++row) {
        const std::uint8_t* coverage = glyph.coverage + row * glyph.width;
        std::uint8_t* out = target.pixels + ((top + row) * target.width + left) * 4;
        for (std::int64_t col = col0; col < col1; ++col) {
            // OPTIMIZATION: most of a glyph's box is empty: skipping it is cheaper
            // than blending.
            if (coverage[col] != 0) {
                blend_alpha(out + col * 4, target.color, target.alpha[coverage[col]]);
            }
        }
    }
}

}  // namespace tavnor::render
