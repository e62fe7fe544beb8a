// Asks the kernel to back a large, freshly reserved buffer with huge pages.
// OPTIMIZATION only: the node arena of a big page is tens of megabytes that are
// written once, front to back; with 4 KiB pages every one of them costs a page fault
// on first touch, which on virtual machines is the largest single cost of building
// the tree.
#pragma once

#include <cstddef>

namespace tavnor::dom {

// Only advice: buffers smaller than a huge page, systems without transparent huge
// pages and refusals are silently left as they are. Contents are not changed.
void advise_huge_pages(void* data, std::size_t bytes);

}  // namespace tavnor::dom
