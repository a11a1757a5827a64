// Text for the SDL backend: code page 949 bytes are converted to UTF-8 with
// iconv, a font that covers Korean is found with fontconfig, and SDL2_ttf
// renders it without smoothing, as the old system font drew.
#include <SDL_ttf.h>
#include <iconv.h>

#include <cstdio>
#include <map>
#include <string>

#include "fonts/font_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

constexpr int kFontPixelSize = 13;
constexpr std::size_t kCacheLimit = 256;

// The font, once looked for, and the texts drawn with it.
struct Text {
    TTF_Font* font = nullptr;
    bool fontTried = false;
    std::map<std::string, TextMask> cache;
};
Text text;

void openFont() {
    text.fontTried = true;
    const std::string path = fonts::findKoreanFontFile();
    if (path.empty()) {
        std::fprintf(
            stderr,
            "sprcut: no font that shows Korean text was found (install fonts-nanum); the panel text is not drawn\n");
        return;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "sprcut: cannot start the font renderer: %s\n", TTF_GetError());
        return;
    }
    text.font = TTF_OpenFont(path.c_str(), kFontPixelSize);
    if (text.font == nullptr)
        std::fprintf(stderr, "sprcut: cannot open the font %s: %s\n", path.c_str(), TTF_GetError());
}

std::string cp949ToUtf8(const char* bytes, std::size_t length) {
    iconv_t converter = iconv_open("UTF-8", "CP949");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(bytes, length);
    std::string out(length * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes);
    std::size_t inLeft = length;
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
        // A byte that is not code page 949 shows as a question mark.
        if (outLeft == 0) break;
        *outPtr++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

TextMask render(const char* bytes, std::size_t length) {
    TextMask mask;
    const std::string utf8 = cp949ToUtf8(bytes, length);
    SDL_Surface* surface = TTF_RenderUTF8_Solid(text.font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return mask;
    // A solid rendering is 8-bit palettised: index 0 is the background.
    if (SDL_LockSurface(surface) == 0) {
        mask.width = surface->w;
        mask.height = surface->h;
        mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
        const auto* pixels = static_cast<const uint8_t*>(surface->pixels);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.coverage[static_cast<std::size_t>(y * mask.width + x)] =
                    pixels[y * surface->pitch + x] != 0 ? 255 : 0;
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    return mask;
}

}  // namespace

namespace sdl {
void releaseText() {
    if (text.font != nullptr) TTF_CloseFont(text.font);
    text = Text{};
}
}  // namespace sdl

const TextMask& rasterizeText(const char* bytes, std::size_t length) {
    static const TextMask empty;
    if (length == 0) return empty;
    if (!text.fontTried) openFont();
    if (text.font == nullptr) return empty;
    std::string key(bytes, length);
    if (auto found = text.cache.find(key); found != text.cache.end()) return found->second;
    if (text.cache.size() >= kCacheLimit) text.cache.clear();
    return text.cache.emplace(std::move(key), render(bytes, length)).first->second;
}

}  // namespace platform
