/*
 * Builds a renderer around its font list and forwards lookups and measuring to that list, checking
 * text limits first.
 */
#include "render/renderer.h"

#include <cmath>

#include "render/renderer_impl.h"

namespace tavnor::render {

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, not in the header, because destroying or replacing impl_ needs Impl to be a
// complete type.
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

std::expected<Renderer, Error> Renderer::create(std::span<const std::uint8_t> font_data) {
    auto impl = std::make_unique<Impl>();
    // The null owner leaves the caller responsible for keeping these bytes alive.
    if (auto added = impl->fonts.add({font_data, nullptr}, 0); !added) {
        return std::unexpected(added.error());
    }
    return Renderer(std::move(impl));
}

std::expected<void, Error> Renderer::add_font(std::shared_ptr<const std::vector<std::uint8_t>> data,
                                              unsigned face_index) {
    if (!data) return std::unexpected(ErrorKind::Font);
    // Taken before data is moved from; moving the shared_ptr leaves the vector in place, so the
    // span stays valid.
    const std::span<const std::uint8_t> bytes(*data);
    return impl_->fonts.add({bytes, std::move(data)}, face_index);
}

std::size_t Renderer::font_count() const {
    return impl_->fonts.size();
}

std::size_t Renderer::font_index(char32_t c) const {
    return impl_->fonts.lookup(c).font;
}

std::expected<float, Error> Renderer::measure(std::string_view text, float size) const {
    // NaN would slip through both range comparisons, so isfinite has to reject it.
    if (!std::isfinite(size) || size < min_text_size || size > max_text_size ||
        text.size() > max_text_bytes) {
        return std::unexpected(ErrorKind::TextLimit);
    }
    return impl_->fonts.measure(text, size);
}

}  // namespace tavnor::render
