#include "layout/style_ref.h"

#include "css/cascade/cascade.h"

namespace tavnor::layout {

namespace {

// Byte order of two short names without a library call: property names are a few
// bytes long and usually differ early, and layout asks for dozens per element.
inline int compare_names(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

std::optional<std::string_view> StyleRef::find(std::string_view property) const {
    if (style_ == nullptr) return std::nullopt;
    // Known properties have their entry's position stored in the style.
    if (const css::PropertyId id = css::property_id(property); id != css::unknown_property) {
        return style_->get(id);
    }
    // OPTIMIZATION: the same lookup as ComputedStyle::get over its sorted entries,
    // with the comparison inlined.
    auto first = style_->values.begin();
    std::size_t count = style_->values.size();
    while (count > 0) {
        const std::size_t half = count / 2;
        const int order = compare_names(first[half].first, property);
        if (order == 0) return std::string_view(first[half].second);
        if (order < 0) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return std::nullopt;
}

}  // namespace tavnor::layout
