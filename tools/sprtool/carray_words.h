#pragma once
// The words of a sprite as `sprtool carray` lays them out for sprite_blit.h.
#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"

// The run form's row index has an entry every 2^kRowIndexShift rows: a
// band of one row walks over at most one row above it, for 2 bytes of
// flash a row (bench/blit_target.sh measured every 1, 2, 4 ... 32 rows).
constexpr unsigned kRowIndexShift = 1;
// Runs of this many opaque pixels of one colour or more are coded as fills:
// shorter ones cost more to draw as fills than to copy.
constexpr int kFillRun = 16;

// Raw form: the pixels row by row. Run form: the row index, then each row
// as runs: 0 and n for n transparent pixels, 0x8000 | n and a pixel for n
// of that colour, n and then n pixels (none of them 0). With `swap` every
// pixel word is byte-swapped; counts never are.
std::vector<uint16_t> spriteArrayWords(const SpriteImage& sprite, SpriteForm form, bool swap);
