// The image module on SDL2_image, SDL2_ttf and fontconfig.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "fonts/font_file.h"
#include "sprtool_images/image_module.h"

namespace {

// Every allocation SDL and its image decoders make goes through this
// budget while a picture is decoded, so that a header the size check
// misreads cannot make the library take more than the picture's own
// pixels and a fixed margin: past it, the library sees a failed
// allocation and reports it.
constexpr std::size_t kMarginBytes = std::size_t{64} << 20;
constexpr std::size_t kUnlimited = ~std::size_t{0};
struct Budget {
    std::size_t limit = kUnlimited;
    std::size_t used = 0;
    bool installed = false;
    // What refused an allocation since the picture's decode began: SDL
    // reports either as "Out of memory", which says neither.
    bool overBudget = false, systemRefused = false;
};
Budget budget;

// Each block carries its size in front of it (16 bytes keep the
// alignment malloc gives).
constexpr std::size_t kBlockHeader = 16;

void* budgetMalloc(std::size_t size) {
    if (size > kUnlimited - kBlockHeader || size > budget.limit - std::min(budget.limit, budget.used)) {
        budget.overBudget = true;
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
    if (block == nullptr) {
        budget.systemRefused = true;
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    budget.used += size;
    return block + kBlockHeader;
}

void budgetFree(void* memory) {
    if (memory == nullptr) return;
    auto* block = static_cast<unsigned char*>(memory) - kBlockHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    budget.used -= size;
    std::free(block);
}

void* budgetCalloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > kUnlimited / size) return nullptr;
    void* memory = budgetMalloc(count * size);
    if (memory != nullptr) std::memset(memory, 0, count * size);
    return memory;
}

void* budgetRealloc(void* memory, std::size_t size) {
    if (memory == nullptr) return budgetMalloc(size);
    std::size_t old = 0;
    std::memcpy(&old, static_cast<unsigned char*>(memory) - kBlockHeader, sizeof old);
    void* moved = budgetMalloc(size);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, memory, std::min(old, size));
    budgetFree(memory);
    return moved;
}

// Installed before SDL has allocated anything (SDL forbids changing its
// allocator later); a process that used SDL already keeps its own.
void installBudget() {
    if (budget.installed || SDL_GetNumAllocations() != 0) return;
    budget.installed = SDL_SetMemoryFunctions(budgetMalloc, budgetCalloc, budgetRealloc, budgetFree) == 0;
}

// The limit for one picture: its pixels at four bytes each, and the margin.
struct BudgetScope {
    explicit BudgetScope(int width, int height) {
        budget.limit =
            budget.used + kMarginBytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
        budget.overBudget = budget.systemRefused = false;
    }
    ~BudgetScope() { budget.limit = kUnlimited; }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

bool decodeSdlRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                   const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                   std::string& error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = stream != nullptr ? IMG_LoadTyped_RW(stream, 1, type.c_str()) : nullptr;
    if (loaded == nullptr) {
        error = IMG_GetError();
        return false;
    }
    if (loaded->w != width || loaded->h != height) {
        error = "the " + type + " header says " + size + " but it decodes as " + std::to_string(loaded->w) + " x " +
                std::to_string(loaded->h);
        SDL_FreeSurface(loaded);
        return false;
    }
    // Converted a band of rows at a time, so that a large picture is held
    // once, as the library decoded it, and not again in full as RGBA.
    constexpr int kBandRows = 64;
    SDL_Surface* band = SDL_CreateRGBSurfaceWithFormat(0, loaded->w, kBandRows, 32, SDL_PIXELFORMAT_RGBA32);
    if (band == nullptr) {
        error = SDL_GetError();
        SDL_FreeSurface(loaded);
        return false;
    }
    begin(loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE);
    // Copied as they are: alpha kept, not blended; keyed pixels left clear.
    SDL_SetSurfaceBlendMode(loaded, SDL_BLENDMODE_NONE);
    bool ok = true;
    for (int top = 0; top < loaded->h && ok; top += kBandRows) {
        SDL_FillRect(band, nullptr, 0);
        SDL_Rect from{0, top, loaded->w, std::min(kBandRows, loaded->h - top)};
        SDL_Rect to{0, 0, 0, 0};
        if (SDL_BlitSurface(loaded, &from, band, &to) != 0) {
            error = SDL_GetError();
            ok = false;
            break;
        }
        SDL_LockSurface(band);
        bool more = true;
        for (int y = 0; y < from.h && more; ++y)
            more =
                row(top + y, static_cast<const uint8_t*>(band->pixels) + static_cast<std::ptrdiff_t>(y) * band->pitch);
        SDL_UnlockSurface(band);
        if (!more) break;
    }
    SDL_FreeSurface(band);
    SDL_FreeSurface(loaded);
    return ok;
}

// The label font, opened once for each size asked for in a row.
struct LabelFont {
    bool looked = false;
    std::string file;  // "" when no font with Korean was found
    TTF_Font* font = nullptr;
    int openSize = 0;
};
LabelFont label;

TTF_Font* labelFont(int pixelSize, std::string& error) {
    if (!label.looked) label.file = fonts::findKoreanFontFile(), label.looked = true;
    if (label.font != nullptr && label.openSize == pixelSize) return label.font;
    if (label.file.empty()) {
        error = "no font that shows Korean text was found (install fonts-nanum)";
        return nullptr;
    }
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = TTF_GetError();
        return nullptr;
    }
    if (label.font != nullptr) TTF_CloseFont(label.font);
    label.font = TTF_OpenFont(label.file.c_str(), pixelSize);
    label.openSize = pixelSize;
    if (label.font == nullptr) error = TTF_GetError();
    return label.font;
}

bool renderLabel(const std::string& utf8, int pixelSize, int& width, int& height, std::vector<uint8_t>& alpha,
                 std::string& error) {
    TTF_Font* font = labelFont(pixelSize, error);
    if (font == nullptr) return false;
    SDL_Surface* text = TTF_RenderUTF8_Shaded(font, utf8.empty() ? " " : utf8.c_str(), SDL_Color{255, 255, 255, 255},
                                              SDL_Color{0, 0, 0, 255});
    if (text == nullptr) {
        error = TTF_GetError();
        return false;
    }
    // A shaded rendering is 8-bit palettised from background (0) to ink (255).
    width = text->w;
    height = text->h;
    alpha.resize(static_cast<std::size_t>(text->w) * static_cast<std::size_t>(text->h));
    SDL_LockSurface(text);
    for (int y = 0; y < text->h; ++y)
        for (int x = 0; x < text->w; ++x) {
            const uint8_t index = static_cast<const uint8_t*>(text->pixels)[y * text->pitch + x];
            alpha[static_cast<std::size_t>(y * text->w + x)] = text->format->palette->colors[index].r;
        }
    SDL_UnlockSurface(text);
    SDL_FreeSurface(text);
    return true;
}

bool decodeRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                std::string& error) {
    const BudgetScope scope(width, height);
    if (decodeSdlRows(bytes, type, width, height, begin, row, error)) return true;
    // A failed allocation is told as what it was, not as the picture's fault.
    if (budget.systemRefused) throw std::bad_alloc();
    if (budget.overBudget)
        error = "the image library asked for more memory to decode it than its " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels and " + std::to_string(kMarginBytes >> 20) + " MiB";
    return false;
}

image_module::Outcome decodeRowsCaught(const std::vector<uint8_t>& bytes, const std::string& type, int width,
                                       int height, const std::function<void(bool)>& begin,
                                       const std::function<bool(int, const uint8_t*)>& row, std::string& error) {
    return module_boundary::caught(error, [&] { return decodeRows(bytes, type, width, height, begin, row, error); });
}

image_module::Outcome renderLabelCaught(const std::string& utf8, int pixelSize, int& width, int& height,
                                        std::vector<uint8_t>& alpha, std::string& error) {
    return module_boundary::caught(error, [&] { return renderLabel(utf8, pixelSize, width, height, alpha, error); });
}

constexpr image_module::Functions kFunctions = {image_module::kVersion, decodeRowsCaught, renderLabelCaught};

}  // namespace

extern "C" __attribute__((visibility("default"))) const image_module::Functions* sprtoolImageModule() {
    installBudget();
    return &kFunctions;
}
