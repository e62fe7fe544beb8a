// BlockRoom: the size of a list's block and where the block came from, for the
// document's flat lists (children, attributes). One word, so that a move or swap
// takes it whole; the flag tells which blocks the list must free itself.
#pragma once

#include <cstdint>

namespace tavnor::dom {

struct BlockRoom {
    std::uint32_t capacity : 31 = 0;
    std::uint32_t heap : 1 = 0;  // from the heap, not from the document's pool or arena
};

}  // namespace tavnor::dom
