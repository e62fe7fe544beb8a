/*
 * Opens the SVG library by file name and fills a table of function pointers, one lookup per name
 * in the header's list. The load succeeds only when the whole list resolves, so a caller given the
 * table need not test its members for null. The process-wide accessor runs that load once and
 * keeps the outcome, good or bad.
 */
#include "app/resources/picture_svg_library.h"

#include <cstdio>

namespace tavnor::app::resources::formats {

const char* svg_library_file() {
#if defined(_WIN32)
    return "librsvg-2-2.dll";
#elif defined(__APPLE__)
    return "librsvg-2.2.dylib";
#else
    return "librsvg-2.so.2";
#endif
}

std::expected<SvgLibrary, std::string> load_svg_library(const std::string& file) {
    auto library = platform::SharedLibrary::open(file);
    if (!library) return std::unexpected("cannot load the SVG library: " + library.error());
    SvgLibrary loaded;
// decltype takes each pointer's type from the included declaration, so a name added to the
// header's list needs no edit here.
#define TAVNOR_SVG_RESOLVE(name)                                                         \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library->symbol(#name)); \
    if (!loaded.functions.name)                                                          \
        return std::unexpected("the SVG library " + file + " has no " #name);
    TAVNOR_SVG_FUNCTIONS(TAVNOR_SVG_RESOLVE)
#undef TAVNOR_SVG_RESOLVE
    loaded.library = std::move(*library);
    return loaded;
}

std::expected<const SvgFunctions*, std::string> svg_functions() {
    // Once, thread-safe; never closed: GLib's type system and librsvg's threads outlive
    // any point at which the program could know that no picture is being drawn.
    static const auto* loaded = [] {
        auto* result =
            new std::expected<SvgLibrary, std::string>(load_svg_library(svg_library_file()));
        if (!*result)
            std::fprintf(stderr, "tavnor: %s; SVG pictures are not drawn\n",
                         result->error().c_str());
        return result;
    }();
    if (!*loaded) return std::unexpected(loaded->error());
    // Points into the heap object above, which is not deleted, so callers may keep the pointer.
    return &(*loaded)->functions;
}

}  // namespace tavnor::app::resources::formats
