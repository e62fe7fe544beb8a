#include "app/shell/artwork.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "app/shell/embedded_assets.h"

namespace tavnor::shell {
namespace {

app::Error render_error(const render::Error& error) { return app::Error::variant(render::to_string(error)); }

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct ObjectDeleter {
    void operator()(void* o) const { g_object_unref(o); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
template <typename T>
using GObject = std::unique_ptr<T, ObjectDeleter>;

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos; at = hit + from.size()) {
        out.append(text.substr(at, hit - at)).append(to);
    }
    out.append(text.substr(at));
    return out;
}

app::Error take_gerror(GError* error, const char* fallback) {
    app::Error result = app::Error::message(error && error->message ? error->message : fallback);
    if (error) g_error_free(error);
    return result;
}

// cairo's ARGB32 words (premultiplied, native byte order) into our RGBA bytes.
render::Frame frame_from_surface(cairo_surface_t* surface, render::Frame frame) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            std::uint32_t word;
            std::memcpy(&word, data + y * stride + x * 4, 4);
            std::uint8_t* out = frame.pixels.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = static_cast<std::uint8_t>(word >> 24);
        }
    }
    return frame;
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
    const std::lock_guard lock(mutex);
    if (!decoded) {
        auto frame = decode_picture(embedded(assets::backdrop_png, assets::backdrop_png_size));
        if (!frame) return std::unexpected(frame.error());
        decoded = std::make_shared<const render::Frame>(std::move(*frame));
    }
    return decoded;
}

std::expected<std::vector<render::Frame>, app::Error> cut_icon_sheet(std::span<const std::uint8_t> png) {
    auto sheet = decode_picture(png);
    if (!sheet) return std::unexpected(sheet.error());
    std::vector<render::Frame> icons;
    icons.reserve(sheet_icon_count);
    for (std::size_t i = 0; i < sheet_icon_count; ++i) {
        const std::uint32_t left = static_cast<std::uint32_t>(i) * sheet_icon_side;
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

std::expected<render::Frame, app::Error> render_gear(std::string_view svg) {
    const std::string coloured = replace_all(svg, "currentColor", gear_colour);

    GObject<GInputStream> stream(
        g_memory_input_stream_new_from_data(coloured.data(), static_cast<gssize>(coloured.size()), nullptr));
    GError* error = nullptr;
    GObject<RsvgHandle> handle(
        rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) return std::unexpected(take_gerror(error, "SVG parse error"));

    // An SVG with only a viewBox has no size in pixels; its viewBox then gives it.
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 || height <= 0) {
        gboolean has_width, has_height, has_viewbox;
        RsvgLength w, h;
        RsvgRectangle viewbox;
        rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &w, &has_height, &h, &has_viewbox, &viewbox);
        width = has_viewbox ? viewbox.width : 0;
        height = has_viewbox ? viewbox.height : 0;
    }

    auto frame = render::Frame::create(gear_side, gear_side);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gear_side, gear_side));
    if (!frame || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(app::Error::message("icon size"));
    }
    Context cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 2, 2);
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        return std::unexpected(take_gerror(error, "SVG render error"));
    }
    return frame_from_surface(surface.get(), std::move(*frame));
}

}  // namespace tavnor::shell
