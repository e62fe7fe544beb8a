// The one UTF-8 layer: encoding at every length boundary, decoding ill-formed bytes by
// maximal subparts, and the fast validator against a plain decode of the same bytes.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using tavnor::text::decode;
using tavnor::text::Decoded;

TEST(Utf8Encode, EveryLengthBoundaryRoundTrips) {
    const struct {
        char32_t cp;
        std::string bytes;
    } cases[] = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        tavnor::text::append(out, c.cp);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<unsigned>(c.cp);
        const Decoded d = decode(c.bytes, 0);
        EXPECT_TRUE(d.valid);
        EXPECT_EQ(d.code_point, c.cp);
        EXPECT_EQ(d.length, c.bytes.size());
    }
}

// Ill-formed input and how it reads: each listed length is one U+FFFD (or one valid
// character where `valid`), the maximal-subpart rule of Unicode §3.9.
TEST(Utf8Decode, IllFormedSequencesReadAsMaximalSubparts) {
    const struct {
        std::string bytes;
        std::vector<std::size_t> lengths;
        std::vector<bool> valid;
    } cases[] = {
        {"\x80", {1}, {false}},                              // lone continuation byte
        {"\xC0\xAF", {1, 1}, {false, false}},                // overlong lead never starts one
        {"\xC2", {1}, {false}},                              // cut off at the end
        {"\xE0\x80\x80", {1, 1, 1}, {false, false, false}},  // overlong three-byte form
        {"\xE0\xA0", {2}, {false}},                          // valid prefix, cut off
        {"\xED\xA0\x80", {1, 1, 1}, {false, false, false}},  // surrogate
        {"\xF0\x90\x80"
         "A",
         {3, 1},
         {false, true}},                                                   // prefix broken by ASCII
        {"\xF4\x90\x80\x80", {1, 1, 1, 1}, {false, false, false, false}},  // above U+10FFFF
        {"\xF5\x80", {1, 1}, {false, false}},
        {"\xFF", {1}, {false}},
        {"\xE2\x82\xAC\xE2\x82", {3, 2}, {true, false}},  // a euro sign, then a cut-off one
    };
    for (const auto& c : cases) {
        std::vector<std::size_t> lengths;
        std::vector<bool> valid;
        for (std::size_t at = 0; at < c.bytes.size();) {
            const Decoded d = decode(c.bytes, at);
            if (!d.valid) {
                EXPECT_EQ(d.code_point, tavnor::text::replacement_character);
            }
            lengths.push_back(d.length);
            valid.push_back(d.valid);
            at += d.length;
        }
        EXPECT_EQ(lengths, c.lengths) << testing::PrintToString(c.bytes);
        EXPECT_EQ(valid, c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(tavnor::text::count_characters(c.bytes), c.lengths.size());
    }
}

TEST(Utf8Decode, RepairedAndCodePointsReplaceEachIllFormedSequenceOnce) {
    const std::string bytes =
        "a\xF0\x90\x80"
        "b\xED\xA0\x80\xC3\xA9";
    EXPECT_EQ(tavnor::text::repaired(bytes),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9");
    EXPECT_EQ(tavnor::text::code_points(bytes),
              (std::u32string{U'a', 0xFFFD, U'b', 0xFFFD, 0xFFFD, 0xFFFD, 0xE9}));
    EXPECT_EQ(tavnor::text::repaired("plain"), "plain");
}

// The validator's plain definition: decode() character by character; a trailing
// ill-formed sequence that only lacks bytes is "cut off", not invalid.
tavnor::text::Scan plain_scan(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded d = decode(bytes, at);
        if (!d.valid) {
            // A lead byte whose subpart runs into the end was stopped by the end alone.
            const auto lead = static_cast<unsigned char>(bytes[at]);
            return {at, at + d.length == bytes.size() && lead >= 0xC2 && lead <= 0xF4};
        }
        at += d.length;
    }
    return {bytes.size(), true};
}

TEST(Utf8Scan, ReportsWhereTheFirstBadOrCutOffCharacterStarts) {
    const struct {
        std::string bytes;
        std::size_t complete;
        bool valid;
    } cases[] = {
        {"", 0, true},
        {"abc", 3, true},
        {"ab\xC3\xA9", 4, true},
        {"ab\xC3", 2, true},  // cut off: a stream may finish it
        {"ab\xF0\x90\x80", 2, true},
        {"ab\xC3(", 2, false},
        {"ab\x80", 2, false},
        {"ab\xED\xA0\x80", 2, false},
        {std::string(40, 'a') + "\xFF", 40, false},  // past the wide ASCII skip
        {std::string(33, 'a') + "\xE2\x82", 33, true},
    };
    for (const auto& c : cases) {
        const auto s = tavnor::text::scan(c.bytes);
        EXPECT_EQ(s.complete, c.complete) << testing::PrintToString(c.bytes);
        EXPECT_EQ(s.valid, c.valid) << testing::PrintToString(c.bytes);
        EXPECT_EQ(tavnor::text::first_invalid(c.bytes), c.complete);
        EXPECT_EQ(tavnor::text::is_valid(c.bytes), c.complete == c.bytes.size());
    }
}

// The fast validator gives the plain answer on random text: long ASCII runs with
// non-ASCII bytes dropped at every offset relative to its 32- and 8-byte blocks.
TEST(Utf8Scan, FastPathAgreesWithPlainDecodeOnRandomText) {
    std::mt19937 random(25);
    const std::string pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80",
                                  "\xC3",     "\xED\xA0\x80", "\xF4\x90",         "\xFF"};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 70, 'a');
        const int inserts = static_cast<int>(random() % 3);
        for (int k = 0; k < inserts; ++k) {
            const auto& piece = pieces[random() % std::size(pieces)];
            bytes.insert(random() % (bytes.size() + 1), piece);
        }
        if (random() % 4 == 0 && !bytes.empty()) bytes.resize(random() % bytes.size());
        const auto fast = tavnor::text::scan(bytes);
        const auto plain = plain_scan(bytes);
        ASSERT_EQ(fast.complete, plain.complete) << testing::PrintToString(bytes);
        ASSERT_EQ(fast.valid, plain.valid) << testing::PrintToString(bytes);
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
                const tavnor::text::Scan scan = tavnor::text::scan(text);
                EXPECT_EQ(scan.valid, sequence.valid) << before << " " << sequence.bytes;
                EXPECT_EQ(scan.complete, sequence.valid ? text.size() : before)
                    << before << " " << sequence.bytes;
            }
            if (sequence.valid) {  // cut off: valid so far, complete up to its start
                const std::string cut = ascii + std::string(sequence.bytes.substr(0, 1));
                const tavnor::text::Scan scan = tavnor::text::scan(cut);
                EXPECT_TRUE(scan.valid) << before;
                EXPECT_EQ(scan.complete, before) << before;
            }
        }
    }
}

}  // namespace
