// TextMeasure: the renderer's text widths with the advances of each character kept
// for the rest of one layout pass. A width is the sum of its characters' rounded-up
// advances, so summing remembered single-character widths gives the renderer's own
// answer while measuring each (character, size) pair only once.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/error.h"
#include "render/renderer.h"

namespace tavnor::layout {

class TextMeasure {
public:
    explicit TextMeasure(const render::Renderer& renderer) : renderer_(renderer) {}

    // The width of text at size px, or the renderer's error for it.
    std::expected<float, render::Error> width(std::string_view text, float size);

private:
    std::expected<float, render::Error> advance(char32_t c, float size);

    struct AsciiTable {
        float size;
        std::array<float, 128> advance;  // negative: not measured yet
    };

    const render::Renderer& renderer_;
    std::vector<AsciiTable> ascii_;  // one per font size met; pages use few sizes
    std::size_t last_table_ = 0;     // the one used last: runs of one size come together
    std::unordered_map<std::uint64_t, float> other_;  // key: size bits and character
};

}  // namespace tavnor::layout
