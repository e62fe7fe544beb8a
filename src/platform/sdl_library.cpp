/*
 * Fills a table with one pointer per listed SDL2 function and hands callers a pointer to it. The
 * library and table sit together in one static result, so a failed load is remembered and not
 * tried again.
 */
#include "platform/sdl_library.h"

#include <mutex>
#include <optional>

#include "platform/shared_library.h"

namespace tavnor::platform {

namespace {

#if defined(_WIN32)
constexpr const char* sdl_file = "SDL2.dll";
#elif defined(__APPLE__)
constexpr const char* sdl_file = "libSDL2-2.0.0.dylib";
#else
constexpr const char* sdl_file = "libSDL2-2.0.so.0";
#endif

struct Loaded {
    // Closing it would leave the pointers in functions dangling.
    std::optional<SharedLibrary> library;  // kept open for the process
    SdlFunctions functions;
};

std::expected<Loaded, std::string> load() {
    auto library = SharedLibrary::open(sdl_file);
    if (!library) return std::unexpected("cannot load the window library: " + library.error());
    Loaded loaded;
// One unresolved name ends the whole load: the local library closes on return, and no half-filled
// table reaches a caller.
#define TAVNOR_SDL_RESOLVE(name)                                                         \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library->symbol(#name)); \
    if (!loaded.functions.name)                                                          \
        return std::unexpected(std::string("the window library ") + sdl_file + " has no " #name);
    TAVNOR_SDL_FUNCTIONS(TAVNOR_SDL_RESOLVE)
#undef TAVNOR_SDL_RESOLVE
    loaded.library = std::move(*library);
    return loaded;
}

}  // namespace

std::expected<const SdlFunctions*, std::string> sdl_functions() {
    static const std::expected<Loaded, std::string> loaded = load();  // once, thread-safe
    if (!loaded) return std::unexpected(loaded.error());
    return &loaded->functions;
}

}  // namespace tavnor::platform
