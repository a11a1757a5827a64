#pragma once
// The five PNG filters reversed, a scanline at a time.
#include <cstddef>
#include <cstdint>

// The slack a scanline's buffer and the one above it need after their last
// byte: pixels of 3 bytes are loaded 4 at a time.
constexpr std::size_t kUnfilterSlack = 16;

// Reverses `filter` on the `bytes` bytes of `line` (after its filter byte)
// in place, `above` the scanline before it already reversed (zeros for the
// first of a pass), `stride` the bytes of a whole pixel (at least 1). False
// for a filter PNG does not have.
bool unfilterScanline(int filter, uint8_t* line, const uint8_t* above, std::size_t bytes, std::size_t stride);
