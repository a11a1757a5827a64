#pragma once
// The words of a sprite as `sprtool carray` lays them out for sprite_blit.h.
#include <cstdint>
#include <vector>

#include "formats/sprite_file.h"

// Raw form: the pixels row by row. Run form: each row as runs, 0 and n for
// n transparent pixels, n and then n pixels (none of them 0). With `swap`
// every pixel word is byte-swapped; counts never are.
std::vector<uint16_t> spriteArrayWords(const SpriteImage& sprite, SpriteForm form, bool swap);
