/*
 * Asks fontconfig for the sans-serif font that best suits Korean and returns its file path, or an
 * empty string when fontconfig cannot start or the match does not fully cover the language.
 */
#include "fonts/font_file.h"

#include <fontconfig/fontconfig.h>

namespace fonts {

std::string findKoreanFontFile() {
    std::string path;
    if (FcInit() == FcFalse) return path;
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("ko"));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* covered = nullptr;
        // The best match may still lack Hangul when no Korean font is installed.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetLangSet(match, FC_LANG, 0, &covered) == FcResultMatch &&
            FcLangSetHasLang(covered, reinterpret_cast<const FcChar8*>("ko")) == FcLangEqual)
            path = reinterpret_cast<const char*>(file);
        // `file` and `covered` belong to the match, so the path is copied before this and neither
        // is freed separately.
        FcPatternDestroy(match);
    }
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return path;
}

}  // namespace fonts
