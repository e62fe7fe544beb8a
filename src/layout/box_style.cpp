/*
 * Pairs each property the box model reads with its CSS name and, at compile time, with its
 * property id, so no name has to be searched for during layout. The ids are derived from the names
 * by index. The names must therefore stand in the order of Prop, one for each value before Count.
 */
#include "layout/box_style.h"

#include <algorithm>

#include "css/cascade.h"

namespace tavnor::layout {

namespace {

constexpr std::array<std::string_view, static_cast<int>(Prop::Count)> names = {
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
// A forgotten name is caught here too: it leaves an empty last entry, which sorts before "width".
static_assert(std::is_sorted(names.begin(), names.end()), "names must follow Prop's byte order");

// Every name is a known property, so each is read from its slot.
constexpr std::array<css::PropertyId, names.size()> ids = [] {
    std::array<css::PropertyId, names.size()> out{};
    for (std::size_t p = 0; p < names.size(); ++p) out[p] = css::property_id(names[p]);
    return out;
}();
static_assert(std::none_of(ids.begin(), ids.end(),
                           [](css::PropertyId id) { return id == css::unknown_property; }),
              "every box property needs an id");

}  // namespace

BoxStyle::BoxStyle(StyleRef style) {
    const css::ComputedStyle* computed = style.computed();
    if (computed == nullptr) return;
    for (std::size_t p = 0; p < names.size(); ++p) values_[p] = computed->get(ids[p]);
}

}  // namespace tavnor::layout
