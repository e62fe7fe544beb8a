// render_gear: the settings gear drawn from its SVG by librsvg onto cairo. Only the
// build (which stores the result in the program, see assets.cmake) and the tests use
// it, so the program itself never loads librsvg.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/shell/artwork.h"

namespace tavnor::shell {
namespace {

// unique_ptr calls these deleters only for a non-null pointer, so a failed creation needs no
// cleanup of its own.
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
// One deleter serves both the stream and the SVG handle, because g_object_unref takes any GObject
// type.
template <typename T>
using GObject = std::unique_ptr<T, ObjectDeleter>;

// The search goes on in the source text after each hit, so inserted text is never searched again,
// even when it contains the pattern. The pattern must not be empty, or the position would never
// advance.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos;
         at = hit + from.size()) {
        out.append(text.substr(at, hit - at)).append(to);
    }
    out.append(text.substr(at));
    return out;
}

// Takes ownership of the error and frees it, so the caller must not use it afterwards. The
// fallback serves when there is no error or it carries no message.
app::Error take_gerror(GError* error, const char* fallback) {
    app::Error result = app::Error::message(error && error->message ? error->message : fallback);
    if (error) g_error_free(error);
    return result;
}

// cairo's ARGB32 words (premultiplied, native byte order) into our RGBA bytes.
render::Frame frame_from_surface(cairo_surface_t* surface, render::Frame frame) {
    // cairo may still hold pending drawing; flushing brings it into memory before the pixels are
    // read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Rows can be padded, so source rows are stepped by the stride, while the frame's rows are
    // packed at width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            std::uint32_t word;
            // The word is read as a number and split by shifts, which gives the same result in
            // either byte order: 0xFF102030 becomes the bytes 10 20 30 FF.
            std::memcpy(&word, data + y * stride + x * 4, 4);
            std::uint8_t* out =
                frame.pixels.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = static_cast<std::uint8_t>(word >> 24);
        }
    }
    return frame;
}

}  // namespace

std::expected<render::Frame, app::Error> render_gear(std::string_view svg) {
    // The stream below reads this string's memory without copying it, so the string is declared
    // first and outlives the stream and the handle.
    const std::string coloured = replace_all(svg, "currentColor", gear_colour);

    GObject<GInputStream> stream(g_memory_input_stream_new_from_data(
        coloured.data(), static_cast<gssize>(coloured.size()), nullptr));
    GError* error = nullptr;
    GObject<RsvgHandle> handle(rsvg_handle_new_from_stream_sync(
        stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) return std::unexpected(take_gerror(error, "SVG parse error"));

    // An SVG with only a viewBox has no size in pixels; its viewBox then gives it.
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || width <= 0 ||
        height <= 0) {
        gboolean has_width, has_height, has_viewbox;
        RsvgLength w, h;
        RsvgRectangle viewbox;
        rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &w, &has_height, &h,
                                             &has_viewbox, &viewbox);
        width = has_viewbox ? viewbox.width : 0;
        height = has_viewbox ? viewbox.height : 0;
    }

    // The frame and the surface must have the same size, since frame_from_surface takes its loop
    // bounds from the frame and reads the surface with them.
    auto frame = render::Frame::create(gear_side, gear_side);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, gear_side, gear_side));
    if (!frame || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return std::unexpected(app::Error::message("icon size"));
    }
    Context cr(cairo_create(surface.get()));
    // The viewport is given in the SVG's own units and doubled here: a 24 by 24 icon fills the 48
    // pixel square, and a larger one would be cut off at its edges.
    cairo_scale(cr.get(), 2, 2);
    const RsvgRectangle viewport{0, 0, width, height};
    // The error is still null here, as GLib requires of one passed in, because a failed parse has
    // already returned.
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        return std::unexpected(take_gerror(error, "SVG render error"));
    }
    return frame_from_surface(surface.get(), std::move(*frame));
}

}  // namespace tavnor::shell
