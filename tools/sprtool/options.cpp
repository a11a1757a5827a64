/*
 * Turns parsed command-line arguments into the option structs that a sprite run works from. Each
 * reader returns an empty string when all is well, or the message for the first option it refuses.
 * An option that takes a value and is absent leaves its field as the caller had it, so defaults
 * belong to the structs. After a refusal a struct may be partly filled, so callers must check the
 * message before using it.
 */
#include "sprtool/options.h"

namespace {

// A pattern with {n} or {n:0W} in it, and nothing else in braces.
bool isNumberPattern(const std::string& pattern) {
    // Expanding for 0 and 1 shows whether the number matters: "heli" gives the same name twice and
    // is refused, "heli_{n}" gives heli_0 and heli_1.
    std::string expanded, other;
    return expandNamePattern(pattern, 0, expanded) && expandNamePattern(pattern, 1, other) && expanded != other;
}

}  // namespace

std::string readPictureOptions(const ParsedArgs& args, PictureOptions& options) {
    options.format = args.has("--555") ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
    options.blackTransparent = args.has("--black-transparent");
    if (const std::string* key = args.value("--key")) {
        options.key = parseKeyColour(*key);
        if (!options.key) return "--key takes a colour as RRGGBB in hexadecimal, as ff00ff";
    }
    if (const std::string* alpha = args.value("--alpha")) {
        const auto threshold = parseAlphaThreshold(*alpha);
        if (!threshold) return "--alpha takes a number from 1 to 255";
        // The flag tells a threshold that was asked for from an equal default.
        options.alphaThreshold = *threshold, options.alphaGiven = true;
    }
    return "";
}

// Whether the picture has alpha is a parameter because the arguments cannot tell it.
TransparencyRule transparencyRuleOf(const PictureOptions& options, bool pictureHasAlpha) {
    TransparencyRule rule;
    rule.pictureHasAlpha = pictureHasAlpha;
    rule.blackTransparent = options.blackTransparent;
    rule.key = options.key;
    rule.alphaThreshold = options.alphaThreshold;
    return rule;
}

std::string readSpriteOptions(const ParsedArgs& args, SpriteOptions& options) {
    options.format = args.has("--555") ? PixelFormat::Rgb555 : PixelFormat::Rgb565;
    // Without this check --run would silently win, being read last.
    if (args.has("--raw") && args.has("--run")) return "--raw and --run name two forms; give one";
    if (args.has("--raw")) options.form = SpriteForm::Raw;
    if (args.has("--run")) options.form = SpriteForm::Run;
    return "";
}

std::string readAtlasOptions(const ParsedArgs& args, AtlasOptions& options) {
    if (const std::string* json = args.value("--json")) {
        // The atlas's folder and the name of the PNG beside it are derived from this name, so it
        // must be a real file name.
        if (json->empty() || *json == "-") return "--json takes the name of a file";
        options.json = *json;
    }
    if (const std::string* layout = args.value("--json-layout");
        layout != nullptr && !parseAtlasLayout(*layout, options.layout))
        return "--json-layout takes hash or array";
    if (const std::string* pattern = args.value("--name")) {
        if (!isNumberPattern(*pattern)) return "--name takes text with {n} or {n:0W} in it, as heli_{n:02}";
        options.namePattern = *pattern;
    }
    if (const std::string* tags = args.value("--tags")) {
        if (*tags != "rows") return "--tags takes rows";
        options.tagRows = true;
    }
    if (const std::string* pattern = args.value("--tag-name")) {
        if (!isNumberPattern(*pattern)) return "--tag-name takes text with {n} or {n:0W} in it, as walk_{n}";
        // Relies on --tags having been read above.
        if (!options.tagRows) return "--tag-name names the animations of --tags rows";
        options.tagPattern = *pattern;
    }
    if (const std::string* pixels = args.value("--atlas-pixels")) {
        if (*pixels != "picture" && *pixels != "sprites") return "--atlas-pixels takes picture or sprites";
        options.spritesLook = *pixels == "sprites";
    }
    // Layout and pixels are tested by presence, since naming the default value leaves the field
    // unchanged. --tag-name needs no test: it was refused already without --tags.
    const bool atlasOnly = options.namePattern || options.tagRows || args.value("--json-layout") != nullptr ||
                           args.value("--atlas-pixels") != nullptr;
    if (atlasOnly && !options.json)
        return "--name, --tags, --json-layout and --atlas-pixels shape the atlas of --json FILE";
    return "";
}

std::string readBatchOptions(const ParsedArgs& args, BatchOptions& options) {
    if (const std::string* dir = args.value("--dir")) {
        if (dir->empty()) return "--dir takes the name of a folder";
        options.dir = *dir;
    }
    options.force = args.has("--force");
    return readNumberOption(args, "--first", 0, 32767, options.first);
}

// Both bounds are allowed, and `value` changes only on success: --first 32768 is refused and
// leaves it alone.
std::string readNumberOption(const ParsedArgs& args, const char* option, int low, int high, int& value) {
    const std::string* text = args.value(option);
    if (text == nullptr) return "";
    const auto number = parseInt(*text);
    if (!number || *number < low || *number > high)
        return std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
    value = *number;
    return "";
}
