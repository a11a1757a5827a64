// Preloaded into the editor by bench/pacing.sh (LD_PRELOAD): counts the
// frames it sends to the window surface and the window pixels they cover,
// in a file named by SPRCUT_FRAME_COUNTER (two 64-bit counts) that the
// script reads while the editor runs.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Counts {
    uint64_t frames;
    uint64_t pixels;
};

Counts* counts() {
    static Counts* const mapped = []() -> Counts* {
        const char* path = std::getenv("SPRCUT_FRAME_COUNTER");
        if (path == nullptr) return nullptr;
        const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return nullptr;
        void* at = ftruncate(fd, sizeof(Counts)) == 0
                       ? mmap(nullptr, sizeof(Counts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                       : MAP_FAILED;
        close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<Counts*>(at);
    }();
    return mapped;
}

void countFrame(uint64_t pixels) {
    if (Counts* c = counts()) c->frames += 1, c->pixels += pixels;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static const auto real = next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    uint64_t pixels = 0;
    for (int i = 0; i < count; ++i) pixels += static_cast<uint64_t>(rects[i].w) * static_cast<uint64_t>(rects[i].h);
    countFrame(pixels);
    return real(window, rects, count);
}
