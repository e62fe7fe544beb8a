// find_either and the UTF-8 check pass over text in blocks of bytes and then byte
// by byte: every position of a hit, around and across those blocks, must be found
// as a byte-by-byte scan finds it.
#include "html/byte_search.h"

#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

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

// Characters of every length, invalid sequences and a character cut off by the end,
// after 0 to 70 ASCII bytes: across the 32- and 8-byte blocks of the ASCII scan.
TEST(Utf8Scan, AtEveryPositionAroundTheAsciiBlocks) {
    struct Sequence {
        std::string_view bytes;
        bool valid;
    };
    const Sequence sequences[] = {
        {"\xC3\xA9", true},           // U+00E9
        {"\xE2\x82\xAC", true},       // U+20AC
        {"\xF0\x9F\x98\x80", true},   // U+1F600
        {"\xC0\x80", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\x80", false},              // continuation without a lead
        {"\xFF", false},
    };
    for (std::size_t before = 0; before <= 70; ++before) {
        const std::string ascii(before, 'a');
        for (const Sequence& sequence : sequences) {
            for (std::size_t after : {0u, 1u, 40u}) {
                const std::string text =
                    ascii + std::string(sequence.bytes) + std::string(after, 'b');
                const text::Scan scan = text::scan(text);
                EXPECT_EQ(scan.valid, sequence.valid) << before << " " << sequence.bytes;
                EXPECT_EQ(scan.complete, sequence.valid ? text.size() : before)
                    << before << " " << sequence.bytes;
            }
            if (sequence.valid) {  // cut off: valid so far, complete up to its start
                const std::string cut = ascii + std::string(sequence.bytes.substr(0, 1));
                const text::Scan scan = text::scan(cut);
                EXPECT_TRUE(scan.valid) << before;
                EXPECT_EQ(scan.complete, before) << before;
            }
        }
    }
}

}  // namespace
}  // namespace tavnor::html
