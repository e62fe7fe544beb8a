// The ordered font list with a per-character memo of which font covers a
// character and how wide it is; measuring text is on the layout's hot path.
// Internal to the render package.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/font.h"

namespace tavnor::render {

class FontSet {
  public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // Appends a font to the list (after the deferred fallbacks, which are loaded
    // first); Font when it cannot be parsed.
    std::expected<void, Error> add(FontBytes data, unsigned face_index);

    // Fonts that follow the ones already added, found and loaded only when a character
    // none of those has is looked up (or the list is counted or extended): a page in
    // the primary font's scripts never pays for finding them. `append` adds each font
    // with add_fallback. Called at most once.
    using Fallbacks = std::function<void(FontSet& fonts)>;
    void defer_fallbacks(Fallbacks append) { pending_ = std::move(append); }
    // Appends a deferred fallback; a font that cannot be parsed is left out.
    void add_fallback(FontBytes data, unsigned face_index);

    std::size_t size() {
        load_fallbacks();
        return fonts_.size();
    }
    Font& font(std::size_t index) { return *fonts_[index]; }

    // Which font draws c, its glyph there and its advance in that font's units.
    struct CharInfo {
        std::uint32_t glyph = 0;
        std::uint16_t advance_units = 0;
        std::uint8_t font = 0;
        bool known = false;
    };
    const CharInfo& lookup(char32_t c);

    // Sum of the characters' advances at size, each rounded up to a whole pixel.
    float measure(std::string_view text, float size);

  private:
    CharInfo compute(char32_t c);
    CharInfo find(char32_t c) const;
    std::expected<void, Error> append(FontBytes data, unsigned face_index);
    void load_fallbacks();

    Fallbacks pending_;
    FT_Library library_ = nullptr;
    std::vector<std::unique_ptr<Font>> fonts_;
    // The Basic Multilingual Plane in a flat table, the other planes in a map.
    std::vector<CharInfo> bmp_;
    std::unordered_map<char32_t, CharInfo> astral_;
};

}  // namespace tavnor::render
