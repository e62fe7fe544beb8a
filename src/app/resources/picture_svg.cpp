// The SVG path: the text is checked with expat against a small self-contained subset
// (no document type, a few thousand nodes, shallow nesting, shapes and gradients only,
// no references, filters or masks), then librsvg draws it once at its own size into a
// transparent pixmap. librsvg gets no base address, so it resolves no reference to
// another file, and the element list leaves no way to name an image. librsvg is loaded
// when the first document that passed the checks is drawn (picture_svg_library.h).
#include <cairo.h>
#include <expat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/resources/picture_formats.h"
#include "app/resources/picture_svg_library.h"

namespace tavnor::app::resources::formats {

namespace {

constexpr std::string_view svg_namespace = "http://www.w3.org/2000/svg";
// expat hands namespaced names as "URI<separator>local".
constexpr char name_separator = ' ';
// The size of a document that states neither a size nor a view box.
constexpr double default_side = 100;

constexpr std::array<std::string_view, 15> allowed_elements = {
    "svg",     "g",    "defs",     "desc",    "title",          "path",           "rect", "circle",
    "ellipse", "line", "polyline", "polygon", "linearGradient", "radialGradient", "stop"};
constexpr std::array<std::string_view, 3> forbidden_attributes = {"href", "filter", "mask"};

bool valid_utf8(Bytes bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const std::uint8_t b = bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if (b >= 0xc2 && b <= 0xdf)
            length = 2, cp = b & 0x1f;
        else if (b >= 0xe0 && b <= 0xef)
            length = 3, cp = b & 0x0f;
        else if (b >= 0xf0 && b <= 0xf4)
            length = 4, cp = b & 0x07;
        else
            return false;
        if (n - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (bytes[i + k] & 0x3f);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string_view local_name(std::string_view name) {
    const std::size_t cut = name.rfind(name_separator);
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// What the checks have seen so far; refusing stops the parser.
struct Checker {
    XML_Parser parser = nullptr;
    std::size_t nodes = 1;  // the document node
    std::size_t open = 0;   // elements open around the current point
    bool in_text = false;   // one text node may arrive in several pieces
    bool root_seen = false;
    bool refused = false;
    // A negative width or height on the root counts as 0, so no picture; librsvg
    // would drop the value as invalid and fall back to another size.
    bool negative_size = false;

    void refuse() {
        if (!refused) XML_StopParser(parser, XML_FALSE);
        refused = true;
    }
    void node() {
        in_text = false;
        if (++nodes > max_svg_nodes) refuse();
    }
};

Checker& checker(void* data) {
    return *static_cast<Checker*>(data);
}

void on_start(void* data, const XML_Char* name, const XML_Char** attributes) {
    Checker& c = checker(data);
    if (c.refused) return;
    c.node();
    const std::string_view full(name);
    const std::string_view local = local_name(full);
    if (!c.root_seen) {
        c.root_seen = true;
        if (full != std::string(svg_namespace) + name_separator + "svg") return c.refuse();
        for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            const std::string_view attribute(*a);
            if (attribute != "width" && attribute != "height") continue;
            std::string_view value(a[1]);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                      value.front() == '\n' || value.front() == '\r')) {
                value.remove_prefix(1);
            }
            if (value.size() > 1 && value[0] == '-' &&
                value.find_first_not_of("-+.0eE") != std::string_view::npos &&
                std::strtod(std::string(value).c_str(), nullptr) < 0) {
                c.negative_size = true;
            }
        }
    }
    // The document node counts among the ancestors.
    if (c.open + 1 > max_svg_ancestors) return c.refuse();
    ++c.open;
    if (!listed(allowed_elements, local)) return c.refuse();
    for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
        if (listed(forbidden_attributes, local_name(*a))) return c.refuse();
    }
}

void on_end(void* data, const XML_Char*) {
    Checker& c = checker(data);
    c.in_text = false;
    if (c.open > 0) --c.open;
}

void on_text(void* data, const XML_Char*, int) {
    Checker& c = checker(data);
    if (c.refused || c.in_text) return;
    c.node();
    c.in_text = true;
}

void on_comment(void* data, const XML_Char*) {
    Checker& c = checker(data);
    if (!c.refused) c.node();
}

void on_instruction(void* data, const XML_Char*, const XML_Char*) {
    Checker& c = checker(data);
    if (!c.refused) c.node();
}

void on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    checker(data).refuse();
}

void on_entity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
               const XML_Char*, const XML_Char*, const XML_Char*) {
    checker(data).refuse();
}

bool passes_checks(Bytes bytes) {
    // The encoding is fixed to UTF-8, whatever the declaration says: the bytes were
    // checked as UTF-8.
    XML_Parser parser = XML_ParserCreateNS("UTF-8", name_separator);
    if (parser == nullptr) return false;
    Checker c;
    c.parser = parser;
    XML_SetUserData(parser, &c);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetCommentHandler(parser, on_comment);
    XML_SetProcessingInstructionHandler(parser, on_instruction);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const XML_Status status = XML_Parse(parser, reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<int>(bytes.size()), XML_TRUE);
    XML_ParserFree(parser);
    return status == XML_STATUS_OK && !c.refused && c.root_seen && !c.negative_size;
}

struct Handle {
    const SvgFunctions& rsvg;
    RsvgHandle* handle = nullptr;
    Handle(const SvgFunctions& functions, Bytes bytes) : rsvg(functions) {
        GInputStream* stream = rsvg.g_memory_input_stream_new_from_data(
            bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
        GError* error = nullptr;
        handle = rsvg.rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE,
                                                       nullptr, &error);
        rsvg.g_object_unref(stream);
        if (error != nullptr) rsvg.g_error_free(error);
    }
    ~Handle() {
        if (handle != nullptr) rsvg.g_object_unref(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// The document's size in pixels: its width and height, else what its view box makes
// of them, else the default square.
std::pair<double, double> document_size(const SvgFunctions& rsvg, RsvgHandle* handle) {
    double width = 0, height = 0;
    if (rsvg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        return {width, height};
    }
    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength w, h;
    RsvgRectangle view_box;
    rsvg.rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &w, &has_height, &h,
                                              &has_view_box, &view_box);
    if (!has_view_box) return {default_side, default_side};
    // One side in pixels with the other left at its default (100 %): the view box's
    // proportions give the other.
    const bool width_px = has_width && w.unit == RSVG_UNIT_PX;
    const bool height_px = has_height && h.unit == RSVG_UNIT_PX;
    if (width_px && !height_px && view_box.width > 0) {
        return {w.length, w.length * view_box.height / view_box.width};
    }
    if (height_px && !width_px && view_box.height > 0) {
        return {h.length * view_box.width / view_box.height, h.length};
    }
    return {view_box.width, view_box.height};
}

// A pixel count of a side: the ceiling, negative as 0, nothing above the limit.
std::optional<std::uint32_t> whole_side(double side) {
    if (std::isnan(side)) return std::nullopt;
    const double whole = std::ceil(std::max(side, 0.0));
    if (whole > max_svg_side) return std::nullopt;
    return static_cast<std::uint32_t>(whole);
}

struct Surface {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Surface(std::uint32_t width, std::uint32_t height) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                             static_cast<int>(height));
        cr = cairo_create(surface);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    bool ok() const {
        return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
               cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    }
};

}  // namespace

Pixmap svg(Bytes bytes, std::uint64_t pixel_budget) {
    if (bytes.size() > max_svg_bytes || !valid_utf8(bytes) || !passes_checks(bytes)) return nullptr;
    // Without the library (its message was written once), the picture is not decoded.
    const auto loaded = svg_functions();
    if (!loaded) return nullptr;
    const SvgFunctions& rsvg = **loaded;
    Handle h(rsvg, bytes);
    if (h.handle == nullptr) return nullptr;
    const auto [width, height] = document_size(rsvg, h.handle);
    const std::optional<std::uint32_t> w = whole_side(width), hh = whole_side(height);
    if (!w || !hh || *w == 0 || *hh == 0 || std::uint64_t{*w} * *hh > pixel_budget) return nullptr;

    Surface target(*w, *hh);
    if (!target.ok()) return nullptr;
    // The document's own size as the viewport: drawn at identity, not stretched to
    // the whole pixels.
    const RsvgRectangle viewport{0, 0, width, height};
    GError* error = nullptr;
    const bool drawn = rsvg.rsvg_handle_render_document(h.handle, target.cr, &viewport, &error);
    if (error != nullptr) rsvg.g_error_free(error);
    if (!drawn || !target.ok()) return nullptr;
    cairo_surface_flush(target.surface);

    // cairo's ARGB32 words (premultiplied) to frame bytes R, G, B, A.
    render::Frame frame;
    frame.width = *w;
    frame.height = *hh;
    frame.pixels.resize(std::size_t{*w} * *hh * 4);
    const unsigned char* data = cairo_image_surface_get_data(target.surface);
    const int stride = cairo_image_surface_get_stride(target.surface);
    for (std::uint32_t y = 0; y < *hh; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t* out = frame.pixels.data() + std::size_t{y} * *w * 4;
        for (std::uint32_t x = 0; x < *w; ++x, out += 4) {
            const std::uint32_t word = row[x];
            out[0] = static_cast<std::uint8_t>(word >> 16);
            out[1] = static_cast<std::uint8_t>(word >> 8);
            out[2] = static_cast<std::uint8_t>(word);
            out[3] = static_cast<std::uint8_t>(word >> 24);
        }
    }
    return std::make_shared<const render::Frame>(std::move(frame));
}

}  // namespace tavnor::app::resources::formats
