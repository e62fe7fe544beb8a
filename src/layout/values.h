// Layout values: the pure conversions from computed-style text to numbers, colours
// and four-side boxes that every layout step uses. A value that does not parse gives
// nothing and the caller falls back to its default; nothing here ever fails loudly.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "layout/keywords.h"
#include "layout/style_ref.h"
#include "render/color.h"

namespace tavnor::layout {

// Every length of a single value is kept within this range, in px.
inline constexpr float max_length = 1'000'000.0f;
// The root font size that "rem" refers to.
inline constexpr float root_font_size = 16.0f;

// What lengths are resolved against: the percent base and the element's font size
// (em) in px, and the viewport for vw and vh.
struct LengthContext {
    float percent_base = 0;
    float em = 16;
    float viewport_width = 0;
    float viewport_height = 0;
};

// One length in px: calc() of a two-term sum, clamp(), a number with a unit suffix
// (rem, px, em, vw, svh, dvh, vh, %) or a bare number.
std::optional<float> length(std::string_view text, const LengthContext& context);

// "A + B" or "A - B" with exactly three white-space separated tokens; not clamped.
std::optional<float> length_sum(std::string_view text, const LengthContext& context);

// #rgb, #rgba, #rrggbb, #rrggbbaa and nine colour names; nothing else.
std::optional<render::Color> color(std::string_view text);

enum Side { Top = 0, Right = 1, Bottom = 2, Left = 3 };
using Edges = std::array<float, 4>;  // top, right, bottom, left

// A four-side shorthand such as margin or padding, then its per-side properties
// (margin-top, ...) where present and convertible.
Edges edges(StyleRef style, std::string_view property, const LengthContext& context);
// The same with the shorthand's value and the side properties' values (top, right,
// bottom, left) already looked up.
Edges edges(const std::optional<std::string_view>& shorthand,
            const std::array<std::optional<std::string_view>, 4>& sides,
            const LengthContext& context);

// Whether a positioned element is hidden by the usual visually-hidden clip:
// clip: rect(0 0 0 0), or a clip-path inset() that leaves nothing.
bool clipped_out(StyleRef style);

// The display an element has without a computed one: Block, None or Inline.
Display default_display_keyword(std::string_view element_name);
// The same as text: "block", "none" or "inline".
std::string_view default_display(std::string_view element_name);

}  // namespace tavnor::layout
