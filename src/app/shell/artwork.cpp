/*
 * Turns PNG data and stored pixels into frames, handing failures back as app::Error values. The
 * icon sheet and the backdrop both go through decode_picture, while the gear is copied as raw
 * pixels and needs no decoder. Only the backdrop is kept between calls, in a static guarded by a
 * mutex; the other functions build new frames for each caller.
 */
#include "app/shell/artwork.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "app/shell/embedded_assets.h"

namespace tavnor::shell {
namespace {

app::Error render_error(const render::Error& error) {
    return app::Error::variant(render::to_string(error));
}

}  // namespace

std::expected<render::Frame, app::Error> decode_picture(std::span<const std::uint8_t> png) {
    auto frame = render::Frame::from_png(png);
    if (!frame) return std::unexpected(render_error(frame.error()));
    return std::move(*frame);
}

std::expected<std::shared_ptr<const render::Frame>, app::Error> start_page_backdrop() {
    static std::mutex mutex;
    static std::shared_ptr<const render::Frame> decoded;
    // Held during the decoding too, so threads that arrive together wait for one decode. A failure
    // leaves the pointer null, and the next call tries again.
    const std::lock_guard lock(mutex);
    if (!decoded) {
        auto frame = decode_picture(embedded(assets::backdrop_png, assets::backdrop_png_size));
        if (!frame) return std::unexpected(frame.error());
        decoded = std::make_shared<const render::Frame>(std::move(*frame));
    }
    return decoded;
}

std::expected<std::vector<render::Frame>, app::Error> cut_icon_sheet(
    std::span<const std::uint8_t> png) {
    auto sheet = decode_picture(png);
    if (!sheet) return std::unexpected(sheet.error());
    std::vector<render::Frame> icons;
    icons.reserve(sheet_icon_count);
    for (std::size_t i = 0; i < sheet_icon_count; ++i) {
        const std::uint32_t left = static_cast<std::uint32_t>(i) * sheet_icon_side;
        // The last of the 18 icons spans x from 1088 to 1152, so the sheet must be at least 1152
        // by 64 or the row copies would leave it.
        if (left + sheet_icon_side > sheet->width || sheet_icon_side > sheet->height) {
            return std::unexpected(app::Error::message("icon missing"));
        }
        auto icon = render::Frame::create(sheet_icon_side, sheet_icon_side);
        if (!icon) return std::unexpected(app::Error::message("icon missing"));
        const std::size_t row_bytes = sheet_icon_side * 4;
        for (std::uint32_t y = 0; y < sheet_icon_side; ++y) {
            std::memcpy(icon->pixels.data() + y * row_bytes, sheet->pixel(left, y), row_bytes);
        }
        icons.push_back(std::move(*icon));
    }
    return icons;
}

std::expected<render::Frame, app::Error> prerendered_gear() {
    constexpr std::size_t bytes = std::size_t{gear_side} * gear_side * 4;
    auto frame = render::Frame::create(gear_side, gear_side);
    // A stored array shorter than 48 * 48 * 4 = 9216 bytes would make the memcpy read past its
    // end.
    if (!frame || assets::gear_rgba_size != bytes)
        return std::unexpected(app::Error::message("icon size"));
    std::memcpy(frame->pixels.data(), assets::gear_rgba, bytes);
    return std::move(*frame);
}

}  // namespace tavnor::shell
