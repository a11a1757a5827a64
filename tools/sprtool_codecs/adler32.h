#pragma once
// The Adler-32 checksum of a zlib stream, as zlib's adler32() computes it,
// with 32 bytes a step on processors that have AVX2: zlib's own, a byte at
// a time, added a fifth to the decode of a big sheet (8192 x 8192 RGB:
// 0.31 s to 0.38 s).
#include <cstddef>
#include <cstdint>

// The checksum of what `adler` covered followed by `size` bytes at `data`
// (1 before any byte).
uint32_t updateAdler32(uint32_t adler, const uint8_t* data, std::size_t size);
