/*
 * Wraps the system loader behind one interface, with a Windows half and a dlopen half. open() puts
 * the handle in a unique_ptr whose Closer releases it, so addresses from symbol() hold only while
 * the library object, or the one it was moved into, lives.
 */
#include "platform/shared_library.h"

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tavnor::platform {

#ifdef _WIN32

std::expected<SharedLibrary, std::string> SharedLibrary::open(const std::string& name) {
    HMODULE handle = LoadLibraryA(name.c_str());
    if (!handle)
        return std::unexpected(name + ": cannot be loaded (error " +
                               std::to_string(GetLastError()) + ")");
    SharedLibrary library;
    library.name_ = name;
    library.handle_.reset(handle);
    return library;
}

void* SharedLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name));
}

// unique_ptr skips this for a null handle, so a moved-from library closes nothing.
void SharedLibrary::Closer::operator()(void* handle) const {
    FreeLibrary(static_cast<HMODULE>(handle));
}

#else

std::expected<SharedLibrary, std::string> SharedLibrary::open(const std::string& name) {
    // Local: the library's symbols serve only the pointers taken from it.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() clears its message when read, so it is called once and the result kept.
        const char* message = dlerror();
        return std::unexpected(message ? std::string(message) : name + ": cannot be loaded");
    }
    SharedLibrary library;
    library.name_ = name;
    library.handle_.reset(handle);
    return library;
}

void* SharedLibrary::symbol(const char* name) const {
    return dlsym(handle_.get(), name);
}

void SharedLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
}

#endif

}  // namespace tavnor::platform
