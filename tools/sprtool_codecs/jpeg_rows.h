#pragma once
// JPEG pictures decoded a scanline at a time by libjpeg, with the two
// limits a hostile file needs: at most kMaxJpegScans scans (each scan of a
// progressive file is a pass over the whole picture), and the library's
// own memory within the picture's pixels and a margin.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// As ImageMagick: real progressive files have about ten scans.
constexpr int kMaxJpegScans = 1024;
// What the library may take beyond the picture's own pixels.
constexpr std::size_t kJpegMarginBytes = std::size_t{64} << 20;

// Decodes a JPEG whose frame header (checked by the caller) says width x
// height: begin(hasAlpha) once, then row(y, rgba) for each row from the top
// until it returns false.
bool decodeJpegRows(const std::vector<uint8_t>& bytes, int width, int height, std::size_t marginBytes,
                    const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                    std::string& error);
