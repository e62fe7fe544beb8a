// Renderer::standard: the embedded primary font, then whatever fallback fonts the
// system offers for Chinese and Japanese. A fallback that cannot be read or
// parsed is left out without a word.
#include <cstdio>
#include <map>

#include "platform/fallback_fonts.h"
#include "render/embedded_fonts.h"
#include "render/renderer.h"

namespace tavnor::render {

namespace {

// Larger files are not taken for fonts (the largest CJK collections are ~60 MiB).
constexpr std::uintmax_t max_font_file_bytes = 256ull * 1024 * 1024;

std::shared_ptr<const std::vector<std::uint8_t>> read_whole_file(
    const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > max_font_file_bytes) return nullptr;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    try {
        bytes->resize(size);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return nullptr;
    }
    const bool complete = std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
    std::fclose(file);
    return complete ? std::move(bytes) : nullptr;
}

}  // namespace

std::expected<Renderer, Error> Renderer::standard() {
    auto renderer = create({assets::dejavu_sans, assets::dejavu_sans_size});
    if (!renderer) return renderer;
    // Both fallbacks are often faces of one collection file: read it once.
    std::map<std::filesystem::path, std::shared_ptr<const std::vector<std::uint8_t>>> files;
    for (const platform::FontFile& font : platform::fallback_fonts()) {
        auto& bytes = files[font.path];
        if (!bytes) bytes = read_whole_file(font.path);
        if (bytes) (void)renderer->add_font(bytes, font.face_index);
    }
    return renderer;
}

}  // namespace tavnor::render
