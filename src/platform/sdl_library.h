// The SDL2 functions the window uses, taken from the library when the first window is
// opened: render mode never loads SDL2 and the window system's libraries behind it.
// Internal to the platform layer.
#pragma once

#include <SDL.h>

#include <expected>
#include <string>

namespace tavnor::platform {

// The formatter re-wraps a list like this one on every pass, so it is left as written.
// clang-format off
#define TAVNOR_SDL_FUNCTIONS(X)                                                                  \
    X(SDL_CreateRenderer) X(SDL_CreateSystemCursor) X(SDL_CreateTexture) X(SDL_CreateWindow)    \
    X(SDL_DestroyRenderer) X(SDL_DestroyTexture) X(SDL_DestroyWindow) X(SDL_FreeCursor)         \
    X(SDL_GetError) X(SDL_GetModState) X(SDL_GetMouseFocus) X(SDL_GetMouseState)                \
    X(SDL_GetWindowSize) X(SDL_InitSubSystem) X(SDL_PollEvent) X(SDL_QuitSubSystem)             \
    X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetCursor) X(SDL_SetHint) X(SDL_StartTextInput) \
    X(SDL_UpdateTexture)
// clang-format on

// One member per function, named as in SDL and called the same way: sdl.SDL_PollEvent(&e).
struct SdlFunctions {
#define TAVNOR_SDL_POINTER(name) decltype(&::name) name = nullptr;
    TAVNOR_SDL_FUNCTIONS(TAVNOR_SDL_POINTER)
#undef TAVNOR_SDL_POINTER
};

// The functions, loaded on the first call and kept for the process; later calls return
// the same table, or the same message: which library could not be loaded and why, or
// which function it lacks.
std::expected<const SdlFunctions*, std::string> sdl_functions();

}  // namespace tavnor::platform
