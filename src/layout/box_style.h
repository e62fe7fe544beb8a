// BoxStyle: the properties the box model of one element reads, each read by id
// from its slot in the computed style. OPTIMIZATION: instead of a search for its
// name: the per-element procedure reads about thirty of them for every element of a page.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/compiler.h"
#include "css/cascade/cascade.h"
#include "layout/style_ref.h"

namespace tavnor::layout {

// In byte order of the names, so that the list of names below is easy to keep in step.
enum class Prop {
    Background,
    BackgroundColor,
    BorderRadius,
    BorderWidth,
    BoxSizing,
    Display,
    Gap,
    Height,
    Left,
    Margin,
    MarginBottom,
    MarginLeft,
    MarginRight,
    MarginTop,
    MaxWidth,
    MinHeight,
    MinWidth,
    Opacity,
    Overflow,
    Padding,
    PaddingBottom,
    PaddingLeft,
    PaddingRight,
    PaddingTop,
    Position,
    Top,
    Visibility,
    Width,
    Count,
};

namespace box_style_detail {

inline constexpr std::array<std::string_view, static_cast<int>(Prop::Count)> names = {
    "background",
    "background-color",
    "border-radius",
    "border-width",
    "box-sizing",
    "display",
    "gap",
    "height",
    "left",
    "margin",
    "margin-bottom",
    "margin-left",
    "margin-right",
    "margin-top",
    "max-width",
    "min-height",
    "min-width",
    "opacity",
    "overflow",
    "padding",
    "padding-bottom",
    "padding-left",
    "padding-right",
    "padding-top",
    "position",
    "top",
    "visibility",
    "width",
};
static_assert(std::is_sorted(names.begin(), names.end()), "names must follow Prop's byte order");

// Every name is a known property, so each is read from its slot.
inline constexpr std::array<css::PropertyId, names.size()> ids = [] {
    std::array<css::PropertyId, names.size()> out{};
    for (std::size_t p = 0; p < names.size(); ++p) out[p] = css::property_id(names[p]);
    return out;
}();
static_assert(std::none_of(ids.begin(), ids.end(),
                           [](css::PropertyId id) { return id == css::unknown_property; }),
              "every box property needs an id");

}  // namespace box_style_detail

class BoxStyle {
  public:
    explicit BoxStyle(StyleRef style) : style_(style.computed()) {}

    // OPTIMIZATION: read from the style's slot when asked: most boxes stop early (skipped
    // elements) or read only some (width estimates), and an element reads each
    // property about once. Inlined: the call and the answer's trip through memory
    // cost more than the read.
    TAVNOR_ALWAYS_INLINE std::optional<std::string_view> get(Prop p) const {
        if (style_ == nullptr) return std::nullopt;
        return style_->get(box_style_detail::ids[static_cast<int>(p)]);
    }
    bool is(Prop p, std::string_view expected) const {
        const std::optional<std::string_view> v = get(p);
        return v && *v == expected;
    }

  private:
    const css::ComputedStyle* style_;
};

}  // namespace tavnor::layout
