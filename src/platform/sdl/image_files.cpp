/*
 * Reads pictures into tightly packed RGBA bytes, writes such pictures as PNG, and renders text
 * labels as one coverage byte a pixel. SDL surfaces serve as the go-between and are freed before
 * each function returns, so callers hold plain vectors. Failures return false with the library's
 * or the function's own reason in error. The label font stays open between calls in static
 * variables without a lock, so labels must be rendered from one thread at a time.
 */
#include "platform/sdl/image_files.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>

#include "formats/file_io.h"
#include "platform/sdl/font_file.h"

namespace image_files {

bool readImage(const std::string& path, RgbaImage& image, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        error = IMG_GetError();
        return false;
    }
    // RGBA32 means the bytes lie in memory as R, G, B, A on any processor, so the copy below needs
    // no swapping.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The caller's image is first touched here, after both steps that can fail, so a failed read
    // leaves it as it was.
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because a surface's pitch may be larger than width times 4, while
    // image.rgba has no padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
    if (image.width < 1 || image.height < 1) {
        error = "a picture without pixels cannot be written as PNG";
        return false;
    }
    // The surface borrows the image's bytes without copying them, so rgba must hold width * height
    // * 4 bytes. Freeing the surface does not free them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const std::string target = resolveNameIgnoringCase(path);
    // The PNG is saved under the temporary name and renamed after success, so a failed save leaves
    // an existing target alone.
    const std::string temporary = temporaryNameFor(target);
    const bool saved = IMG_SavePNG(surface, temporary.c_str()) == 0;
    SDL_FreeSurface(surface);
    if (!saved) {
        error = std::string("cannot write: ") + IMG_GetError();
        std::remove(temporary.c_str());
        return false;
    }
    return renameOver(temporary, target, error);
}

namespace {

// The label font, opened once for each size asked for in a row.
TTF_Font* labelFont(int pixelSize, std::string& error) {
    // The search for a font file runs once, at the first call, and its result is kept, even when
    // it is empty.
    static const std::string fontFile = platform::sdl::findKoreanFontFile();
    static TTF_Font* font = nullptr;
    static int openSize = 0;
    if (font != nullptr && openSize == pixelSize) return font;
    if (fontFile.empty()) {
        error = "no font that shows Korean text was found (install fonts-nanum)";
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = TTF_GetError();
        return nullptr;
    }
    // Changing the size closes the old font, so a pointer from an earlier call is no longer valid.
    // If opening fails, font is null and the next call tries again, even for the same size.
    if (font != nullptr) TTF_CloseFont(font);
    font = TTF_OpenFont(fontFile.c_str(), pixelSize);
    openSize = pixelSize;
    if (font == nullptr) error = TTF_GetError();
    return font;
}

}  // namespace

bool renderLabel(const std::string& utf8, int pixelSize, Coverage& label, std::string& error) {
    TTF_Font* font = labelFont(pixelSize, error);
    if (font == nullptr) return false;
    // An empty text is drawn as a space, since SDL_ttf refuses a text of zero width; the label
    // still gets the font's height.
    SDL_Surface* text = TTF_RenderUTF8_Shaded(font, utf8.empty() ? " " : utf8.c_str(), SDL_Color{255, 255, 255, 255},
                                              SDL_Color{0, 0, 0, 255});
    if (text == nullptr) {
        error = TTF_GetError();
        return false;
    }
    // A shaded rendering is 8-bit palettised from background (0) to ink (255).
    label.width = text->w;
    label.height = text->h;
    label.alpha.resize(static_cast<std::size_t>(text->w) * static_cast<std::size_t>(text->h));
    SDL_LockSurface(text);
    for (int y = 0; y < text->h; ++y)
        for (int x = 0; x < text->w; ++x) {
            // The surface is indexed by its pitch and the label by its width, which drops any row
            // padding.
            const uint8_t index = static_cast<const uint8_t*>(text->pixels)[y * text->pitch + x];
            // White ink on black gives a grey palette, so red alone is the coverage.
            label.alpha[static_cast<std::size_t>(y * text->w + x)] = text->format->palette->colors[index].r;
        }
    SDL_UnlockSurface(text);
    SDL_FreeSurface(text);
    return true;
}

}  // namespace image_files
