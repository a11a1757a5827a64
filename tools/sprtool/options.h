#pragma once
// The typed options of sprtool's commands. Each command reads its command
// line into these records at the top of its run, every value checked, and
// hands them down: shared code takes the fields it needs, never the
// argument list. Each reader returns "" or the usage error's message.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"
#include "sprtool/args.h"
#include "sprtool/atlas.h"
#include "sprtool/transparency.h"

// How a picture's pixels become sprite pixels: --555, --key RRGGBB,
// --black-transparent, --alpha N.
struct PictureOptions {
    PixelFormat format = PixelFormat::Rgb565;
    bool blackTransparent = false;
    std::optional<std::array<uint8_t, 3>> key;
    int alphaThreshold = 128;
    bool alphaGiven = false;  // --alpha was given: say what it touched
};
std::string readPictureOptions(const ParsedArgs& args, PictureOptions& options);
// The rule of transparency those options give, for a picture with or
// without alpha.
TransparencyRule transparencyRuleOf(const PictureOptions& options, bool pictureHasAlpha);

// How sprite files are read and written: --raw or --run, --555. Read with
// neither form named, a file is read in the one form that reads it
// exactly; written, it is raw.
struct SpriteOptions {
    PixelFormat format = PixelFormat::Rgb565;
    std::optional<SpriteForm> form;
    SpriteForm writtenForm() const { return form.value_or(SpriteForm::Raw); }
};
std::string readSpriteOptions(const ParsedArgs& args, SpriteOptions& options);

// What --json, --json-layout, --name, --tags and --tag-name ask of an
// atlas of numbered sprites.
struct AtlasOptions {
    std::optional<std::string> json;
    AtlasLayout layout = AtlasLayout::Hash;
    std::optional<std::string> namePattern;  // with {n} in it
    bool tagRows = false;
    std::string tagPattern = "row_{n}";
    // --atlas-pixels: the atlas image holds the picture's own pixels (its
    // colours and alpha) or the sprites' 16-bit look.
    bool spritesLook = false;
};
std::string readAtlasOptions(const ParsedArgs& args, AtlasOptions& options);

// Where a batch of numbered sprites goes: --dir, --force, --first.
struct BatchOptions {
    std::string dir;
    bool force = false;
    int first = 0;
};
std::string readBatchOptions(const ParsedArgs& args, BatchOptions& options);

// A whole number option from low to high, or its fallback when absent.
std::string readNumberOption(const ParsedArgs& args, const char* option, int low, int high, int& value);
