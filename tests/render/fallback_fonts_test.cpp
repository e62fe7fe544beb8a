// Finding and mapping the system's fallback font files.
#include "platform/fallback_fonts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "render_test_support.h"

namespace tavnor::platform {
namespace {

TEST(FallbackFonts, NamesReadableFilesWithTheirFace) {
    const auto fonts = fallback_fonts();
    EXPECT_LE(fonts.size(), 2u);
    for (const FontFile& font : fonts) {
        EXPECT_TRUE(std::filesystem::is_regular_file(font.path)) << font.path;
        // Noto CJK's collection holds its Chinese and Japanese faces side by side.
        EXPECT_LT(font.face_index, 64u) << font.path;
    }
    // The skip follows the checks above, so the size bound is tested even where the list is empty.
    if (fonts.empty())
        GTEST_SKIP() << "no font for Chinese or Japanese is installed (fonts-noto-cjk)";
}

TEST(MappedFile, HoldsTheWholeFile) {
    const auto dir = render::testing::scratch_dir("mapped-file");
    // That is 10,011 bytes, an odd number, so a size rounded up to whole memory pages would fail
    // the check below.
    const std::string contents = "font bytes\n" + std::string(10'000, 'x');
    { std::ofstream(dir / "f.bin", std::ios::binary) << contents; }
    // The stream above is destroyed at the end of its block, which writes out its buffer before
    // the file is mapped.
    const auto mapped = MappedFile::open(dir / "f.bin");
    ASSERT_TRUE(mapped);
    // The sizes must match first, because std::equal below reads as many mapped bytes as contents
    // has.
    ASSERT_EQ(mapped->bytes().size(), contents.size());
    EXPECT_TRUE(std::equal(contents.begin(), contents.end(), mapped->bytes().begin()));

    { std::ofstream(dir / "empty.bin"); }
    EXPECT_FALSE(MappedFile::open(dir / "empty.bin"));
    EXPECT_FALSE(MappedFile::open(dir / "missing.bin"));
    EXPECT_FALSE(MappedFile::open(dir));  // a directory
}

}  // namespace
}  // namespace tavnor::platform
