// Sub-resources of pages opened from the file system: a file is read only when it
// lies, after every symbolic link is resolved, inside the folder of the page file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "url/url.h"

namespace tavnor::app::resources {

// The bytes of the file at `target` for the page at `page` (both file URLs), at most
// `limit` of them; nothing when it is outside the page's folder, not a regular file,
// unreadable or larger.
std::optional<std::string> local(const url::Url& page, const url::Url& target, std::size_t limit);

}  // namespace tavnor::app::resources
