// Input bytes on their way into a token's string. OPTIMIZATION: the tokenizer passes
// these to the token's constructor, so that the string is built where it is stored: a
// move of a short (in-place) string copies its bytes again with a library call.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tavnor::html {

struct TokenBytes {
    std::string_view bytes;
    // The end of the memory that may be read from bytes.data(): up to there a
    // short string is copied with one sixteen-byte load and store.
    const char* readable_end;

    // One string, returned by name on every path, so that it is built in place.
    operator std::string() const {
        // Fifteen bytes are what a string holds in place (its capacity before any
        // allocation), and its buffer has room for the terminator after them.
        constexpr std::size_t in_place = 15;
        std::string out;
        if (bytes.size() <= in_place && readable_end - bytes.data() >= 16) {
            out.resize_and_overwrite(in_place, [this](char* buffer, std::size_t) {
                std::memcpy(buffer, bytes.data(), 16);
                return bytes.size();
            });
        } else {
            // Not reserve or assign: those would round a capacity of 16 to 29
            // bytes up to 30, where a string built from the bytes holds just them.
            out = std::string(bytes);
        }
        return out;
    }
};

}  // namespace tavnor::html
