#pragma once
// Pictures made in code for the demo folder, the tests and the benchmarks:
// interleaved 8-bit (r, g, b), row-major.
#include <cstdint>
#include <vector>

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// Shaded objects (balls, bars, rings, diamonds) over pure black; `seed`
// varies their places and colours.
RgbPicture makeObjectsPicture(int width, int height, unsigned seed);
// Smooth gradients with a little noise, like a photograph.
RgbPicture makePhotoPicture(int width, int height, unsigned seed);
// Random bytes in every channel.
RgbPicture makeNoisePicture(int width, int height, unsigned seed);
// Every pixel's colour tells where it is: red the column within 32, green
// the row within 64, blue which 32 x 64 block (in 32 steps). The values
// survive the trip through 16 bits unchanged, so a piece cut anywhere
// differs from a piece cut a pixel away.
RgbPicture makeLocatedPicture(int width, int height);
