#pragma once
// Rectangles packed into pages: MaxRects with the best-short-side-fit rule,
// deterministic (the same rectangles in the same order always give the same
// places), and a plain shelf packer to measure it against.
#include <vector>

struct PackSize {
    int width = 0, height = 0;
};
struct PackPlace {
    int page = 0;
    int x = 0, y = 0;
};

// How a page's texture follows from the width and height its rectangles
// use: `trailing` (the padding after the last rectangle of a row or
// column) cut off, and with `powerOfTwo` each side rounded up.
struct PackPageRule {
    int trailing = 0;
    bool powerOfTwo = false;
};

// The texture of a page whose rectangles use `used`.
PackSize pageTextureSize(PackSize used, const PackPageRule& rule);

// Places every rectangle on the page, of any width and height up to
// maxSize, whose texture is the smallest that a search finds taking them
// all; or, when none does, on pages of maxSize x maxSize, opening a new
// page when one fits no page open, and the last page packed again on the
// smallest page that takes what it holds. Larger rectangles the first,
// each where the free space it leaves is least. `pageSizes` gets each
// page's used width and height. False when a rectangle is larger than a
// page.
// Rectangles of one group (the same number in groupOf, one number a
// rectangle, below sizes.size()) share a page whenever one takes them all;
// an empty rectangle is placed at 0, 0 on its group's page.
bool packMaxRects(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                  std::vector<PackSize>& pageSizes, const std::vector<std::size_t>& groupOf = {},
                  const PackPageRule& rule = {});

// The yardstick: rows of rectangles sorted by height, left to right.
bool packShelves(const std::vector<PackSize>& sizes, int maxSize, std::vector<PackPlace>& places,
                 std::vector<PackSize>& pageSizes);
