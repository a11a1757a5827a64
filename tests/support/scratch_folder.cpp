/*
 * Helpers that let a test work on real files in a folder of its own. While a ScratchFolder lives,
 * its folder is the process's current one, so the plain names given to writeBytes, readBytes and
 * fileExists refer to files in it. The picture helpers build RGB pictures in memory; writePicture
 * stores one as PCX, and toPixels gives the 16-bit pixels to compare a result with.
 */
#include "scratch_folder.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "formats/pcx.h"

ScratchFolder::ScratchFolder() {
#ifdef _WIN32
    // A name of its own under the temporary folder, made exclusively.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; path_.empty() && attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("sprcut-test-" + std::to_string(random()));
        // create_directory returns false for a folder that exists already, so a name in use leads
        // to another attempt instead of a shared folder.
        if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
    if (path_.empty()) throw std::runtime_error("cannot make a scratch folder");
#else
    char templ[] = "/tmp/sprcut-test-XXXXXX";
    if (mkdtemp(templ) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
#endif
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The old folder comes back first, since Windows will not remove a process's current folder.
    // The error codes keep a failure from throwing out of the destructor.
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {
// Names are UTF-8, as the program keeps them; on Windows the path is made
// from them as such, not through the ANSI code page.
std::filesystem::path pathOf(const std::string& name) { return std::u8string(name.begin(), name.end()); }
}  // namespace

void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::string& name) {
    std::ifstream in(pathOf(name), std::ios::binary);
    // A file that cannot be opened yields no bytes, just as an empty one does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& name) { return std::filesystem::exists(pathOf(name)); }

std::vector<std::string> folderEntries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // The iterator's order is unspecified; sorting by bytes puts capitals first, so 0.SPR comes
    // before 0.pcx.
    std::sort(names.begin(), names.end());
    return names;
}

RgbPicture solidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    RgbPicture p{width, height, {}};
    for (int i = 0; i < width * height; ++i) p.rgb.insert(p.rgb.end(), {r, g, b});
    return p;
}

void writePicture(const std::string& name, const RgbPicture& picture) {
    writeBytes(name, encodePcx(picture.width, picture.height, picture.rgb.data()));
}

std::vector<Pixel16> toPixels(const RgbPicture& picture, PixelFormat format) {
    std::vector<Pixel16> pixels(static_cast<std::size_t>(picture.width * picture.height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = fromRgb888(format, picture.rgb[i * 3], picture.rgb[i * 3 + 1], picture.rgb[i * 3 + 2]);
    return pixels;
}

#ifndef _WIN32
bool whileFilesAreLimitedTo(std::size_t bytes, const std::function<bool()>& write) {
    rlimit saved{};
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return write();
    // Passing the limit raises SIGXFSZ, which would end the process; ignored, it lets the write
    // fail with an error instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops; the hard one stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool result = write();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    return result;
}
#endif

RgbPicture objects(int width, int height, std::initializer_list<Rect> rects) {
    RgbPicture p = solidPicture(width, height, 0, 0, 0);
    // Later rectangles paint over earlier ones. Nothing is clipped, so each must lie inside the
    // picture.
    for (const Rect& rect : rects)
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            for (int x = rect.x; x < rect.x + rect.w; ++x) {
                uint8_t* px = &p.rgb[std::size_t((y * width + x) * 3)];
                px[0] = rect.r, px[1] = rect.g, px[2] = rect.b;
            }
    return p;
}
