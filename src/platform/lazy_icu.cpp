// The Unicode library's functions as the script engine links them, each taking the
// real one from ICU's common library when first called. Scripts meet ICU only for
// characters beyond ASCII, trims and case mappings, so most runs never load it, nor the
// C++ runtime and the 30 MB data library behind it, and every start-up is the faster.
//
// When the library cannot be opened, that is said once on standard error (with the
// loader's reason) and each function answers as for a character it does not know: not
// white space, not a letter, no case map.
// A function missing here is taken from ICU directly by the linker (and then loads it at
// start-up): add it to the list below.
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/uversion.h>

#include <cstdio>
#include <string>

#include "platform/shared_library.h"

namespace {

// The headers rename every function to its versioned name (u_isUWhiteSpace_72): the
// name the linker asks for here and the one the library exports.
// The formatter re-wraps a list like this one on every pass, so it is left as written.
// clang-format off
#define TAVNOR_ICU_FUNCTIONS(X)                                                          \
    X(u_isUWhiteSpace) X(u_isUAlphabetic) X(ucasemap_open) X(ucasemap_close)             \
    X(ucasemap_utf8ToUpper) X(ucasemap_utf8ToLower) X(utf8_prevCharSafeBody)
// clang-format on
#define TAVNOR_ICU_TEXT(name) #name
#define TAVNOR_ICU_NAME(name) TAVNOR_ICU_TEXT(name)

struct IcuFunctions {
#define TAVNOR_ICU_POINTER(name) decltype(&::name) name = nullptr;
    TAVNOR_ICU_FUNCTIONS(TAVNOR_ICU_POINTER)
#undef TAVNOR_ICU_POINTER
    // The library they come from, open for the rest of the process.
    const tavnor::platform::SharedLibrary* library = nullptr;
};

#if defined(_WIN32)
constexpr const char* icu_file = "icuuc" U_ICU_VERSION_SHORT ".dll";
#elif defined(__APPLE__)
constexpr const char* icu_file = "libicuuc." U_ICU_VERSION_SHORT ".dylib";
#else
constexpr const char* icu_file = "libicuuc.so." U_ICU_VERSION_SHORT;
#endif

IcuFunctions load() {
    IcuFunctions functions;
    auto library = tavnor::platform::SharedLibrary::open(icu_file);
    if (!library) {
        std::fprintf(stderr, "tavnor: cannot load the Unicode library: %s\n",
                     library.error().c_str());
        return functions;
    }
#define TAVNOR_ICU_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(library->symbol(TAVNOR_ICU_NAME(name)));
    TAVNOR_ICU_FUNCTIONS(TAVNOR_ICU_RESOLVE)
#undef TAVNOR_ICU_RESOLVE
    functions.library = new tavnor::platform::SharedLibrary(std::move(*library));
    return functions;
}

const IcuFunctions& unicode_library() {
    static const IcuFunctions once = load();  // thread-safe, once
    return once;
}

}  // namespace

extern "C" {

UBool u_isUWhiteSpace(UChar32 c) {
    const auto real = unicode_library().u_isUWhiteSpace;
    return real != nullptr ? real(c) : false;
}

UBool u_isUAlphabetic(UChar32 c) {
    const auto real = unicode_library().u_isUAlphabetic;
    return real != nullptr ? real(c) : false;
}

UCaseMap* ucasemap_open(const char* locale, uint32_t options, UErrorCode* error) {
    const auto real = unicode_library().ucasemap_open;
    if (real != nullptr) return real(locale, options, error);
    *error = U_MISSING_RESOURCE_ERROR;
    return nullptr;
}

void ucasemap_close(UCaseMap* map) {
    const auto real = unicode_library().ucasemap_close;
    if (map != nullptr && real != nullptr) real(map);
}

int32_t ucasemap_utf8ToUpper(const UCaseMap* map, char* out, int32_t capacity, const char* text,
                             int32_t length, UErrorCode* error) {
    const auto real = unicode_library().ucasemap_utf8ToUpper;
    if (real != nullptr) return real(map, out, capacity, text, length, error);
    *error = U_MISSING_RESOURCE_ERROR;
    return 0;
}

int32_t ucasemap_utf8ToLower(const UCaseMap* map, char* out, int32_t capacity, const char* text,
                             int32_t length, UErrorCode* error) {
    const auto real = unicode_library().ucasemap_utf8ToLower;
    if (real != nullptr) return real(map, out, capacity, text, length, error);
    *error = U_MISSING_RESOURCE_ERROR;
    return 0;
}

// U8_PREV's slow path: without the library a sequence it would read is taken as one
// invalid byte.
UChar32 utf8_prevCharSafeBody(const uint8_t* text, int32_t start, int32_t* at, UChar32 c,
                              UBool strict) {
    const auto real = unicode_library().utf8_prevCharSafeBody;
    return real != nullptr ? real(text, start, at, c, strict) : U_SENTINEL;
}

}  // extern "C"
