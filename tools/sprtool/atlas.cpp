#include "sprtool/atlas.h"

#include <nlohmann/json.hpp>

#include "sprtool/tool_io.h"

std::string atlasJson(const std::string& pictureName, int pictureWidth, int pictureHeight,
                      const std::vector<NumberedBox>& boxes, const std::vector<std::string>& fileNames) {
    using nlohmann::json;
    json frames = json::array();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NumberedBox& b = boxes[i];
        const bool trimmed = b.x != b.cell.x || b.y != b.cell.y || b.width != b.cell.width || b.height != b.cell.height;
        frames.push_back({
            {"filename", fileNames[i]},
            {"frame", {{"x", b.x}, {"y", b.y}, {"w", b.width}, {"h", b.height}}},
            {"rotated", false},
            {"trimmed", trimmed},
            {"spriteSourceSize", {{"x", b.x - b.cell.x}, {"y", b.y - b.cell.y}, {"w", b.width}, {"h", b.height}}},
            {"sourceSize", {{"w", b.cell.width}, {"h", b.cell.height}}},
        });
    }
    const json atlas = {
        {"frames", frames},
        {"meta", {{"app", "sprtool"}, {"image", pictureName}, {"size", {{"w", pictureWidth}, {"h", pictureHeight}}}}},
    };
    return atlas.dump(2) + "\n";
}
