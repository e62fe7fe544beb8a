// Asks the kernel to back a large, freshly reserved buffer with huge pages: the node
// arena of a big page and the frames are tens of megabytes written once, front to back.
// OPTIMIZATION only: with 4 KiB pages every one of them costs a page fault on first
// touch, which on virtual machines is the largest single cost of filling them.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavnor::base {

// Only advice: buffers smaller than a huge page, systems without transparent huge
// pages and refusals are silently left as they are. Contents are not changed.
inline void advise_huge_pages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    // Only the huge pages lying wholly inside the buffer: the advice applies to whole
    // pages, and the edges may be shared with other allocations.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge_page - 1);
    if (last <= first) return;
    (void)madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace tavnor::base
