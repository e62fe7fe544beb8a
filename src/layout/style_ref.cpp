#include "layout/style_ref.h"

#include "css/cascade.h"

namespace tavnor::layout {

std::optional<std::string_view> StyleRef::get(std::string_view property) const {
    if (style_ == nullptr) return std::nullopt;
    return style_->get(property);
}

}  // namespace tavnor::layout
