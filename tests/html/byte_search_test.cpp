// find_either passes over text in blocks of bytes and then byte by byte: every
// position of a hit, around and across those blocks, must be found as a
// byte-by-byte scan finds it.
#include "html/byte_search.h"

#include <gtest/gtest.h>

#include <string>

namespace tavnor::html {
namespace {

std::size_t plain_search(std::string_view text, char a, char b, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == a || text[i] == b) return i;
    }
    return std::string_view::npos;
}

TEST(ByteSearch, FindEitherAgreesWithAPlainSearch) {
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 70u}) {
        for (std::size_t hit = 0; hit <= size; ++hit) {  // hit == size: none
            for (char byte : {'<', '&', '\0'}) {
                std::string text(size, 'x');
                if (hit < size) text[hit] = byte;
                for (std::size_t from : {std::size_t{0}, std::size_t{1}, hit, hit + 1, size + 2}) {
                    EXPECT_EQ(find_either(text, '<', '&', from), plain_search(text, '<', '&', from))
                        << "size " << size << " hit " << hit << " from " << from;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavnor::html
