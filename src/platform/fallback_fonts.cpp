/*
 * Finds font files for Chinese and Japanese and maps a file into memory, with one implementation
 * for Windows and one for POSIX systems with fontconfig. The font list holds only paths and face
 * indexes; a caller passes a path to MappedFile::open to get the bytes. The shared pointer it
 * returns owns the mapping, so a span taken from bytes() is valid only while some copy of that
 * pointer lives.
 */
#include "platform/fallback_fonts.h"

#include <optional>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tavnor::platform {

#ifdef _WIN32

std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    // An empty file cannot be mapped, so it takes the same way out as a failed size query.
    const bool sized = GetFileSizeEx(file, &size) && size.QuadPart > 0;
    HANDLE mapping =
        sized ? CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr) : nullptr;
    CloseHandle(file);
    if (!mapping) return nullptr;
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);  // the view keeps the mapping alive
    if (!view) return nullptr;
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<MappedFile> mapped(new MappedFile());
    mapped->bytes_ = {static_cast<const std::uint8_t*>(view),
                      static_cast<std::size_t>(size.QuadPart)};
    return mapped;
}

MappedFile::~MappedFile() {
    if (!bytes_.empty()) UnmapViewOfFile(bytes_.data());
}

std::vector<FontFile> fallback_fonts() {
    return {
        {R"(C:\Windows\Fonts\msyh.ttc)", 0},      // Microsoft YaHei: Chinese
        {R"(C:\Windows\Fonts\msgothic.ttc)", 0},  // MS Gothic: Japanese
    };
}

#else

std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* data = MAP_FAILED;
    // Folders, devices and pipes open too but have no fixed contents to map, so only a regular
    // file with at least one byte goes on.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        data = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    ::close(fd);  // the mapping stays valid without the descriptor
    if (data == MAP_FAILED) return nullptr;
    std::shared_ptr<MappedFile> mapped(new MappedFile());
    // The size is kept with the address because munmap needs both in the destructor.
    mapped->bytes_ = {static_cast<const std::uint8_t*>(data),
                      static_cast<std::size_t>(info.st_size)};
    return mapped;
}

MappedFile::~MappedFile() {
    if (!bytes_.empty()) munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
}

namespace {

// fontconfig's best font for a language, when that font really covers it.
std::optional<FontFile> best_font_for(FcConfig* config, const char* lang) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    // The pattern holds its own copy of the language set, so this one can go.
    FcLangSetDestroy(langs);
    // fontconfig expects both substitutions, the configuration's rules and then the defaults,
    // before FcFontMatch.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    std::optional<FontFile> found;
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        FcLangSet* covered = nullptr;
        // The best match may be a Latin font when nothing covers the language.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
            FcLangSetHasLang(covered, reinterpret_cast<const FcChar8*>(lang)) !=
                FcLangDifferentLang) {
            // A missing or negative face index falls back to the first face.
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index < 0)
                index = 0;
            // The file name belongs to the match, so it is copied into the result before the match
            // is destroyed. A font for the same language in another territory is accepted: one
            // listing only zh-tw still serves zh-cn.
            found = FontFile{reinterpret_cast<const char*>(file), static_cast<unsigned>(index)};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

std::vector<FontFile> fallback_fonts() {
    std::vector<FontFile> fonts;
    // A configuration of our own, released afterwards: it costs what initialising
    // the process-wide one costs (reading fontconfig's caches), and leaves nothing.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return fonts;
    // The order here is the order of the result. A language without a font is left out, so a
    // position does not tell the language, and one file may appear twice when it is the best match
    // for both.
    for (const char* lang : {"zh-cn", "ja"}) {
        if (auto font = best_font_for(config, lang)) fonts.push_back(std::move(*font));
    }
    FcConfigDestroy(config);
    return fonts;
}

#endif

}  // namespace tavnor::platform
