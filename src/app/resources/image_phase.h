// The image phase of page loading: one pass over the document in document order (the
// tree as the scripts left it) that decodes the picture of every img element whose
// address has downloaded bytes, within the page's pixel budget, once per address.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "app/resources/picture.h"
#include "dom/document.h"
#include "layout/layout.h"
#include "url/url.h"

namespace tavnor::app::resources {

// Decoded pixels per page, all pictures together.
inline constexpr std::uint64_t page_pixel_budget = 12'582'912;

// The bytes downloaded for a picture's absolute address, or nothing. The bytes must
// stay valid while the phase runs.
using PictureBytes = std::function<std::optional<std::span<const std::uint8_t>>(const url::Url&)>;

// The pictures of the document's img elements by element. Elements whose address
// resolves against `base` to the same URL share one pixmap; each decode is given what
// is left of the budget and, when it succeeds, takes its pixels from it.
layout::ImageMap image_phase(const dom::Document& document, const url::Url& base,
                             const PictureBytes& bytes,
                             std::uint64_t pixel_budget = page_pixel_budget);

}  // namespace tavnor::app::resources
