// The librsvg functions the SVG path calls, taken from the library when the first SVG
// that passed the checks is drawn: a run without one never loads librsvg and the GLib,
// GIO and Pango libraries behind it. A library that cannot be loaded is a message, and
// the picture is not decoded.
#pragma once

#include <librsvg/rsvg.h>

#include <expected>
#include <optional>
#include <string>

#include "platform/shared_library.h"

namespace tavnor::app::resources::formats {

// librsvg's own functions, and the GLib and GIO ones it needs around them (found through
// librsvg's handle, which reaches the libraries it depends on).
// clang-format off
#define TAVNOR_SVG_FUNCTIONS(X)                                                             \
    X(rsvg_handle_new_from_stream_sync) X(rsvg_handle_get_intrinsic_size_in_pixels)         \
    X(rsvg_handle_get_intrinsic_dimensions) X(rsvg_handle_render_document)                  \
    X(g_memory_input_stream_new_from_data) X(g_object_unref) X(g_error_free)
// clang-format on

// One member per function, named as in the library and called the same way:
// rsvg.g_object_unref(handle).
struct SvgFunctions {
#define TAVNOR_SVG_POINTER(name) decltype(&::name) name = nullptr;
    TAVNOR_SVG_FUNCTIONS(TAVNOR_SVG_POINTER)
#undef TAVNOR_SVG_POINTER
};

// An opened library and the functions taken from it, valid while it stays open.
struct SvgLibrary {
    std::optional<platform::SharedLibrary> library;
    SvgFunctions functions;
};

// The library's file name on this system.
const char* svg_library_file();

// Opens the library file and takes its functions; the message says which library could
// not be loaded and why, or which function it lacks.
std::expected<SvgLibrary, std::string> load_svg_library(const std::string& file);

// The functions, loaded from svg_library_file() on the first call and kept for the
// process; later calls return the same table, or the same message. The first failure is
// also written to standard error, once, as the point where SVG pictures stop.
std::expected<const SvgFunctions*, std::string> svg_functions();

}  // namespace tavnor::app::resources::formats
