// BoxStyle: the properties the box model of one element reads, found in a single
// ordered pass over its computed style instead of one search per property. The
// per-element procedure reads about thirty of them for every element of a page.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "layout/style_ref.h"

namespace tavnor::layout {

// In byte order of the names, which is the order of the computed style's entries.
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

class BoxStyle {
public:
    explicit BoxStyle(StyleRef style);

    std::optional<std::string_view> get(Prop p) const { return values_[static_cast<int>(p)]; }
    bool is(Prop p, std::string_view expected) const {
        const std::optional<std::string_view> v = get(p);
        return v && *v == expected;
    }

private:
    std::array<std::optional<std::string_view>, static_cast<int>(Prop::Count)> values_{};
};

}  // namespace tavnor::layout
