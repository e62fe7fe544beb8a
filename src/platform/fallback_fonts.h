// Where the system keeps the fonts that cover what the embedded font does not:
// Chinese first, then Japanese. Used by the renderer's standard font list.
#pragma once

#include <filesystem>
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

}  // namespace tavnor::platform
