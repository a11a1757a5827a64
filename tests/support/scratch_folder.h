#pragma once
// A fresh folder that the test works in (the editor reads and writes the
// working folder); removed again, with the old working folder restored.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "demo/demo_pictures.h"
#include "formats/pixel_format.h"

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::string& name);
bool fileExists(const std::string& name);
#ifndef _WIN32
// Runs `write` with files limited to `bytes` (a full disk, for root too)
// and returns what it returned.
bool whileFilesAreLimitedTo(std::size_t bytes, const std::function<bool()>& write);
#endif
// Names in the working folder, sorted.
std::vector<std::string> folderEntries();

// A picture of one colour.
RgbPicture solidPicture(int width, int height, uint8_t r, uint8_t g, uint8_t b);
// A picture of w x h made of objects on black: each (x, y, w, h, r, g, b).
struct Rect {
    int x, y, w, h;
    uint8_t r, g, b;
};
RgbPicture objects(int width, int height, std::initializer_list<Rect> rects);
// Writes a picture as 24-bit PCX.
void writePicture(const std::string& name, const RgbPicture& picture);
// The picture's pixels converted as the reader converts them.
std::vector<Pixel16> toPixels(const RgbPicture& picture, PixelFormat format);
