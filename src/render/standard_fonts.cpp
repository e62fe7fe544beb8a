// Renderer::standard: the embedded primary font, then whatever fallback fonts the
// system offers for Chinese and Japanese. A fallback that cannot be read or
// parsed is left out without a word.
#include <cstdio>
#include <map>
#include <new>
#include <optional>

#include "platform/fallback_fonts.h"
#include "render/embedded_fonts.h"
#include "render/renderer.h"
#include "render/renderer_impl.h"

namespace tavnor::render {

namespace {

// Larger files are not taken for fonts (the largest CJK collections are ~60 MiB).
constexpr std::uintmax_t max_font_file_bytes = 256ull * 1024 * 1024;

// The whole file, or nothing when it cannot be read. The buffer is not zeroed
// first: a collection of CJK fonts is some 20 MB.
std::optional<FontBytes> read_whole_file(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > max_font_file_bytes) return std::nullopt;
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file) return std::nullopt;
    std::shared_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[size]);
    const bool complete = bytes && std::fread(bytes.get(), 1, size, file) == size;
    std::fclose(file);
    if (!complete) return std::nullopt;
    const std::span<const std::uint8_t> view(bytes.get(), size);
    return FontBytes{view, std::move(bytes)};
}

}  // namespace

std::expected<Renderer, Error> Renderer::standard() {
    auto renderer = create({assets::dejavu_sans, assets::dejavu_sans_size});
    if (!renderer) return renderer;
    // Both fallbacks are often faces of one collection file: read it once.
    std::map<std::filesystem::path, std::optional<FontBytes>> files;
    for (const platform::FontFile& font : platform::fallback_fonts()) {
        auto [it, first_time] = files.try_emplace(font.path);
        if (first_time) it->second = read_whole_file(font.path);
        if (it->second) (void)renderer->impl_->fonts.add(*it->second, font.face_index);
    }
    return renderer;
}

}  // namespace tavnor::render
