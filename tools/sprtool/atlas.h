#pragma once
// Atlases of sprites for game engines and texture packers, in the layouts
// TexturePacker and Aseprite write and PixiJS and Phaser read: "array"
// (frames a list, each with its filename) or "hash" (frames keyed by name).
// Each frame: its rectangle in the image, whether it was trimmed, where the
// trimmed rectangle sits in the untrimmed one, and the untrimmed size.
// Animations go to Pixi's `animations` and Aseprite's `meta.frameTags`.
#include <string>
#include <utility>
#include <vector>

#include "formats/pixel_format.h"

struct AtlasFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;  // in the image
    int offsetX = 0, offsetY = 0;             // of the trimmed rectangle in the untrimmed one
    int sourceWidth = 0, sourceHeight = 0;    // untrimmed
    // The pivot as a share of the untrimmed frame, written as `pivot`
    // (Phaser) and `anchor` (PixiJS).
    bool hasPivot = false;
    double pivotX = 0, pivotY = 0;
};

struct AtlasAnimation {
    std::string name;
    std::vector<std::size_t> frames;  // indices into the frames, in order
};

// The Aseprite tag (meta.frameTags) an animation makes: a tag gives a run
// of consecutive frames, played from `from` to `to` or backward.
struct AtlasTag {
    std::size_t from = 0, to = 0;
    bool reverse = false;
};
// False when the animation's frames are no such run (an animation of no
// frames, or one that skips, repeats or turns back): PixiJS's list of
// names keeps it, Aseprite's tags cannot.
bool tagOf(const AtlasAnimation& animation, AtlasTag& tag);

enum class AtlasLayout { Array, Hash };

// How long each frame of an animation shows: 10 frames a second.
constexpr int kFrameMilliseconds = 100;

struct Atlas {
    std::string image;  // relative to the JSON file's folder
    int imageWidth = 0, imageHeight = 0;
    // What the image's pixels hold: RGBA8888 for 8-bit channels of their
    // own, RGB565 or RGBA5551 for the 16-bit look of sprites (transparent
    // where a sprite pixel is 0).
    std::string format = "RGBA8888";
    std::vector<AtlasFrame> frames;
    std::vector<AtlasAnimation> animations;
};

// meta.format of an image in the sprites' 16-bit look: RGB565, or RGBA5551
// for the 555 layout; true for either name.
std::string spritesLookFormat(PixelFormat layout);
bool isSpritesLookFormat(const std::string& format);

// The JSON text; an animation that makes no tag is in `animations` only.
// Throws (nlohmann's exceptions) when a name is not UTF-8.
std::string atlasJson(const Atlas& atlas, AtlasLayout layout);

// --json-layout's value; false when it is neither "array" nor "hash".
bool parseAtlasLayout(const std::string& text, AtlasLayout& layout);

// `path` relative to `folder` ("" for the working folder), with '/'.
std::string pathRelativeTo(const std::string& folder, const std::string& path);
// The folder part of a path, "" for none.
std::string folderOfPath(const std::string& path);

// A name from a pattern: "{n}" the number, "{n:03}" zero-padded to 3
// digits; any other text as it stands. False when a brace is not one of
// these.
bool expandNamePattern(const std::string& pattern, long number, std::string& name);
