// Picture bytes read from local files beside a local page, for loads that have no
// downloads: only regular files inside the page's own folder (after resolving links),
// each at most the picture download limit.
#pragma once

#include <cstddef>

#include "app/resources/image_phase.h"
#include "app/resources/kind.h"
#include "url/url.h"

namespace tavnor::app::resources {

// The largest picture file read, as for a downloaded picture.
inline constexpr std::size_t max_picture_file_bytes = byte_limit(Kind::Picture);

// A reader of the files under the folder of `page`, a file: URL; for any other page,
// or an address outside that folder, it gives nothing. The bytes it gives stay valid
// as long as the reader lives.
PictureBytes pictures_beside(const url::Url& page);

}  // namespace tavnor::app::resources
