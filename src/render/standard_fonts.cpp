// Renderer::standard: the embedded primary font, then whatever fallback fonts the
// system offers for Chinese and Japanese, found and loaded the first time a character
// is missing from the primary font. A fallback that cannot be read or parsed is left
// out without a word.
#include <map>
#include <optional>

#include "platform/fallback_fonts.h"
#include "render/embedded_fonts.h"
#include "render/renderer.h"
#include "render/renderer_impl.h"

namespace tavnor::render {

namespace {

// Larger files are not taken for fonts (the largest CJK collections are ~60 MiB).
constexpr std::uintmax_t max_font_file_bytes = 256ull * 1024 * 1024;

// The whole file, mapped, or nothing when it cannot be read or is implausibly large.
std::optional<FontBytes> read_whole_file(const std::filesystem::path& path) {
    auto mapped = platform::MappedFile::open(path);
    if (!mapped || mapped->bytes().size() > max_font_file_bytes) return std::nullopt;
    const auto bytes = mapped->bytes();
    return FontBytes{bytes, std::move(mapped)};
}

}  // namespace

std::expected<Renderer, Error> Renderer::standard() {
    auto renderer = create({assets::dejavu_sans, assets::dejavu_sans_size});
    if (!renderer) return renderer;
    renderer->impl_->fonts.defer_fallbacks([](FontSet& fonts) {
        // Both fallbacks are often faces of one collection file: read it once.
        std::map<std::filesystem::path, std::optional<FontBytes>> files;
        for (const platform::FontFile& font : platform::fallback_fonts()) {
            auto [it, first_time] = files.try_emplace(font.path);
            if (first_time) it->second = read_whole_file(font.path);
            if (it->second) fonts.add_fallback(*it->second, font.face_index);
        }
    });
    return renderer;
}

}  // namespace tavnor::render
