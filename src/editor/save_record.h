#pragma once
// What F5 keeps besides the sprite file: the bytes it replaced, so that U
// can put them back, and the sprite's record in the cut list (the picture
// and box of the capture, the form, the pixel layout, and the name and
// pivot given to its number).
#include <cstdint>
#include <string>
#include <vector>

struct SpriteBefore {
    bool looked = false;  // false while F5 is held over the same file: the first save's bytes are kept
    bool existed = false;
    std::vector<uint8_t> bytes;
};

// What the save of `file` is about to replace.
SpriteBefore spriteBefore(const std::string& file);
// After F5 wrote `bytes` to `file`.
void noteSpriteSaved(const std::string& file, const SpriteBefore& before, const std::vector<uint8_t>& bytes);
// Once a frame, after the keys: a press of F5 that ended.
void noteSaveKeyState(bool held);
// U: the last sprite F5 replaced gets its bytes and its record back.
void undoLastOverwrite();
