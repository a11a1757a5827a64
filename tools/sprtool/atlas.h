#pragma once
// An atlas of cut sprites for game engines and texture packers: the "JSON
// array" layout (frames with filename, frame, rotated, trimmed,
// spriteSourceSize and sourceSize; meta with the picture's name and size).
#include <string>
#include <vector>

struct NumberedBox;

std::string atlasJson(const std::string& pictureName, int pictureWidth, int pictureHeight,
                      const std::vector<NumberedBox>& boxes, const std::vector<std::string>& fileNames);
