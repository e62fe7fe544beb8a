// Asks the kernel to back a large buffer that is about to be written with huge pages:
// a 1440 x 900 frame is 5 MB, some 1,300 first-touch page faults with 4 KiB pages and
// a handful with 2 MiB ones. Used for frames.
#pragma once

#include <cstddef>

namespace tavnor::platform {

// Only advice: buffers smaller than a huge page, systems without transparent huge pages
// and refusals are silently left as they are. Contents are not changed.
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace tavnor::platform
