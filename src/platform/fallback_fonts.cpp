#include "platform/fallback_fonts.h"

#include <optional>

#ifndef _WIN32
#include <fontconfig/fontconfig.h>
#endif

namespace tavnor::platform {

#ifdef _WIN32

std::vector<FontFile> fallback_fonts() {
    return {
        {R"(C:\Windows\Fonts\msyh.ttc)", 0},      // Microsoft YaHei: Chinese
        {R"(C:\Windows\Fonts\msgothic.ttc)", 0},  // MS Gothic: Japanese
    };
}

#else

namespace {

// fontconfig's best font for a language, when that font really covers it.
std::optional<FontFile> best_font_for(FcConfig* config, const char* lang) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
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
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch || index < 0)
                index = 0;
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
    // The process-wide configuration: its font cache is built once and shared.
    if (!FcInit()) return fonts;
    for (const char* lang : {"zh-cn", "ja"}) {
        if (auto font = best_font_for(nullptr, lang)) fonts.push_back(std::move(*font));
    }
    return fonts;
}

#endif

}  // namespace tavnor::platform
