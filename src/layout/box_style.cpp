#include "layout/box_style.h"

#include <algorithm>

#include "css/cascade.h"

namespace tavnor::layout {

namespace {

constexpr std::array<std::string_view, static_cast<int>(Prop::Count)> names = {
    "background", "background-color", "border-radius", "border-width", "box-sizing",
    "display",    "gap",              "height",        "left",         "margin",
    "margin-bottom", "margin-left",   "margin-right",  "margin-top",   "max-width",
    "min-height", "min-width",        "opacity",       "overflow",     "padding",
    "padding-bottom", "padding-left", "padding-right", "padding-top",  "position",
    "top",        "visibility",       "width",
};
static_assert(std::is_sorted(names.begin(), names.end()), "names must follow Prop's byte order");

inline int compare_names(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

BoxStyle::BoxStyle(StyleRef style) {
    const css::ComputedStyle* computed = style.computed();
    if (computed == nullptr) return;
    // Both lists are in byte order: one merge finds every wanted entry.
    auto entry = computed->values.begin();
    const auto end = computed->values.end();
    std::size_t wanted = 0;
    while (entry != end && wanted < names.size()) {
        const int order = compare_names(entry->first, names[wanted]);
        if (order < 0) {
            ++entry;
        } else if (order > 0) {
            ++wanted;
        } else {
            values_[wanted++] = std::string_view(entry->second);
            ++entry;
        }
    }
}

}  // namespace tavnor::layout
