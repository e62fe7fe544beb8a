// same_short_text against plain equality, for sizes on both sides of its word
// boundaries and texts differing at their first, a middle and their last byte: a
// wrong "equal" would only show where two names' hashes collide.
#include "css/reuse/short_text_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace tavnor::css {
namespace {

TEST(ShortText, SameAsPlainEquality) {
    for (std::size_t size : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31}) {
        std::string a;
        for (std::size_t i = 0; i < size; ++i) a += static_cast<char>('a' + i % 26);
        EXPECT_TRUE(same_short_text(a, std::string(a))) << size;
        EXPECT_FALSE(same_short_text(a, a + "x")) << size;
        EXPECT_FALSE(same_short_text(a + "x", a)) << size;
        for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
            if (at >= size) continue;
            std::string b = a;
            b[at] = '-';
            EXPECT_FALSE(same_short_text(a, b)) << size << " at " << at;
        }
    }
}

}  // namespace
}  // namespace tavnor::css
