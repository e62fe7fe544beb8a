// UTF-8 validation for the parser front end: how much of a byte string is complete,
// valid UTF-8, and whether the rest could still become a valid character.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavnor::html::utf8 {

struct Scan {
    std::size_t complete;  // bytes of whole, valid characters from the start
    bool valid;            // false: an invalid sequence starts at `complete`
    // When valid, bytes after `complete` (at most 3) are a correct but cut-off start
    // of one character.
};

Scan scan(std::string_view bytes);

}  // namespace tavnor::html::utf8
