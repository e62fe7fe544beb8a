// Where the system keeps the fonts that cover what the embedded font does not
// (Chinese first, then Japanese), and how their files are brought into memory.
// Used by the renderer's standard font list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace tavnor::platform {

struct FontFile {
    std::filesystem::path path;
    unsigned face_index = 0;  // the face inside a font collection (.ttc)

    friend bool operator==(const FontFile&, const FontFile&) = default;
};

// On Windows the two fixed files of the system font folder; elsewhere
// fontconfig's best match for Chinese and for Japanese, leaving out a match that
// does not actually cover the language. The files are not opened here.
std::vector<FontFile> fallback_fonts();

// The whole of a file, mapped read-only into memory. A CJK collection is some
// 20 MB: copying it costs a fresh process tens of milliseconds, while a mapping
// pages in only the tables and glyphs that are used. The file must not shrink
// while mapped (system font files do not).
class MappedFile {
  public:
    // Nothing when the file cannot be opened or mapped, or is empty.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const std::uint8_t> bytes() const { return bytes_; }

  private:
    MappedFile() = default;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace tavnor::platform
