#include "render/font_set.h"

#include <algorithm>
#include <cmath>

#include "render/utf8.h"

namespace tavnor::render {

namespace {
// Characters outside the BMP remembered at most; past that the memo starts over,
// so a page full of distinct rare characters cannot grow it without bound.
constexpr std::size_t max_astral_entries = 65'536;
}  // namespace

FontSet::FontSet() : bmp_(0x10000) {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontSet::~FontSet() {
    fonts_.clear();  // faces before their library
    if (library_) FT_Done_FreeType(library_);
}

std::expected<void, Error> FontSet::append(FontBytes data, unsigned face_index) {
    if (!library_ || fonts_.size() >= 255) return std::unexpected(ErrorKind::Font);
    auto font = Font::load(library_, std::move(data), face_index);
    if (!font) return std::unexpected(font.error());
    fonts_.push_back(std::move(*font));
    return {};
}

std::expected<void, Error> FontSet::add(FontBytes data, unsigned face_index) {
    load_fallbacks();
    auto added = append(std::move(data), face_index);
    if (!added) return added;
    // A new font may cover characters that used to fall back to the primary font.
    std::fill(bmp_.begin(), bmp_.end(), CharInfo{});
    astral_.clear();
    return {};
}

void FontSet::add_fallback(FontBytes data, unsigned face_index) {
    (void)append(std::move(data), face_index);
}

// The memo stays valid: every character looked up so far was either found in an
// earlier font, which still wins, or found in none, which is what loads the fallbacks.
void FontSet::load_fallbacks() {
    if (!pending_) return;
    const Fallbacks append_all = std::move(pending_);
    pending_ = nullptr;
    append_all(*this);
}

FontSet::CharInfo FontSet::compute(char32_t c) {
    CharInfo info = find(c);
    if (info.glyph != 0 || !pending_) return info;
    load_fallbacks();
    return find(c);
}

FontSet::CharInfo FontSet::find(char32_t c) const {
    CharInfo info;
    info.known = true;
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
        if (const std::uint32_t glyph = fonts_[i]->glyph_for(c); glyph != 0) {
            info.font = static_cast<std::uint8_t>(i);
            info.glyph = glyph;
            break;
        }
    }
    const int advance = fonts_[info.font]->advance_units(info.glyph);
    info.advance_units = static_cast<std::uint16_t>(std::clamp(advance, 0, 0xFFFF));
    return info;
}

const FontSet::CharInfo& FontSet::lookup(char32_t c) {
    if (c < bmp_.size()) {
        CharInfo& info = bmp_[c];
        if (!info.known) info = compute(c);
        return info;
    }
    if (auto it = astral_.find(c); it != astral_.end()) return it->second;
    if (astral_.size() >= max_astral_entries) astral_.clear();
    return astral_.emplace(c, compute(c)).first->second;
}

float FontSet::measure(std::string_view text, float size) {
    float total = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const CharInfo& info = lookup(next_char(text, pos));
        const double units_per_em = fonts_[info.font]->units_per_em();
        total += static_cast<float>(
            std::ceil(info.advance_units * static_cast<double>(size) / units_per_em));
    }
    return total;
}

}  // namespace tavnor::render
