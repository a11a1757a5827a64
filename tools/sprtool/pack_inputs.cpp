#include "sprtool/pack_inputs.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "formats/cut_list.h"
#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "formats/picture_header.h"
#include "sprtool/atlas_reader.h"
#include "sprtool/pack_cuts.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"
#include "sprtool/sprite_pixels.h"
#include "sprtool/tool_files.h"

namespace {

// A frame of width x height as read is within a page and the bound of all
// frames; counted. An exit code.
int takeFrameSize(const std::string& input, const std::string& name, long width, long height, const PackLimits& limits,
                  PackInputs& inputs, std::ostream& err) {
    // A frame of no pixels takes no place on a page.
    if (width > 0 && height > 0 && (width > limits.largestSide || height > limits.largestSide))
        return fileError(err, input,
                         "frame \"" + name + "\" is " + std::to_string(width) + " x " + std::to_string(height) +
                             ", larger than a page takes (" + std::to_string(limits.largestSide) + " x " +
                             std::to_string(limits.largestSide) +
                             " with this --max-size and --extrude); nothing "
                             "was written");
    const std::size_t pixels =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    if (pixels > limits.mostPixels - inputs.pixels)
        return fileError(err, input,
                         "the frames of the inputs take more than " + std::to_string(limits.mostPixels) +
                             " pixels; pack them in parts");
    inputs.pixels += pixels;
    return kExitOk;
}

// Claims a frame's name for `input`. An exit code.
int claimFrameName(const std::string& input, const std::string& name, PackInputs& inputs, std::ostream& err) {
    const auto [found, added] = inputs.frameInput.emplace(name, input);
    if (added) return kExitOk;
    return fileError(err, input,
                     "frame \"" + name + "\" has the name of a frame of " + found->second +
                         "; two frames of one name cannot both be kept");
}

int readSpriteInput(const std::string& path, const std::string& jsonFolder, const PackReading& reading,
                    const PackLimits& limits, PackInputs& inputs, std::ostream& err) {
    SpriteImage sprite;
    if (!readSpriteFile(path, reading.sprite, sprite, err)) return kExitFileError;
    inputs.files.push_back(path);
    if (!reading.spritesLook) inputs.spritesOnly.push_back(path);
    PackFrame frame;
    frame.name = pathRelativeTo(jsonFolder, path);
    // A header of a size 0 or below gives a sprite with no pixels: 0 x 0.
    const int width = sprite.pixels.empty() ? 0 : sprite.width, height = sprite.pixels.empty() ? 0 : sprite.height;
    if (const int code = takeFrameSize(path, frame.name, width, height, limits, inputs, err); code != kExitOk)
        return code;
    if (const int code = claimFrameName(path, frame.name, inputs, err); code != kExitOk) return code;
    frame.sourceWidth = width, frame.sourceHeight = height;
    keepVisible(sprite.pixels.data(), width, height, 0, 0, frame);
    inputs.frames.push_back(std::move(frame));
    return kExitOk;
}

// The size an image's header gives, read from its first bytes, or from the
// whole file where they do not tell it: the length check of a BMP's or
// TGA's pixels needs the file's length, and a JPEG's frame or a GIF's
// first image may follow kilobytes of metadata. Nothing is decoded. An
// exit code.
int readImageSize(const std::string& path, long& width, long& height, std::ostream& err) {
    FileReader file;
    std::string error;
    switch (openFileReader(path, image_files::kMaxPictureFileBytes, file, error)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: return fileError(err, path, "no such file");
        case ReadResult::Failed: return fileError(err, path, error);
    }
    constexpr std::size_t kHeaderBytes = 4096;
    std::vector<uint8_t> start;
    const auto readUpTo = [&](uint64_t bytes) {
        const std::size_t had = start.size();
        start.resize(static_cast<std::size_t>(std::min<uint64_t>(file.size, bytes)));
        std::size_t have = had;
        while (have < start.size()) {
            const std::size_t got = readFilePiece(file, start.data() + have, start.size() - have);
            if (got == 0) break;
            have += got;
        }
        start.resize(have);
    };
    readUpTo(kHeaderBytes);
    PictureHeader header;
    bool known = readPictureHeader(start.data(), start.size(), path, header, error);
    if (!known && start.size() < file.size) {
        readUpTo(file.size);
        known = readPictureHeader(start.data(), start.size(), path, header, error);
    }
    if (!known) return fileError(err, path, error);
    width = header.width, height = header.height;
    if (width < 1 || height < 1 || width > kMaxAtlasSide || height > kMaxAtlasSide ||
        static_cast<unsigned long>(width) * static_cast<unsigned long>(height) > kMaxToolPicturePixels)
        return fileError(err, path,
                         "the " + header.type + " is " + std::to_string(width) + " x " + std::to_string(height) +
                             "; an atlas's image has from 1 to " + std::to_string(kMaxToolPicturePixels) + " pixels");
    return kExitOk;
}

// The frame's own sprite file, where its name is one of the size of its
// rectangle (as grid and auto name them), so that the texture holds the
// sprites' pixels; false when it is not.
bool readOwnSprite(const std::string& path, const SpriteOptions& options, const AtlasFrame& f, SpriteImage& sprite) {
    if (kindOfPath(path) != PathKind::PlainFile) return false;
    std::ostringstream quiet;
    return readSpriteFile(path, options, sprite, quiet) && sprite.width == f.width && sprite.height == f.height;
}

bool looksLikeCutList(const std::vector<uint8_t>& text) {
    const std::string mark = "\"sprcut cut list\"";
    return std::search(text.begin(), text.end(), mark.begin(), mark.end()) != text.end();
}

// Cuts the frames in the look the pack asks for. An exit code.
int cutFrames(const std::string& imagePath, long width, long height, const PackReading& reading, bool pictureLook,
              const std::vector<PackCut>& cuts, PackInputs& inputs, std::ostream& err) {
    PictureOptions options = reading.picture;
    options.format = reading.sprite.format;
    return pictureLook ? cutPictureFrames(imagePath, width, height, options, cuts, inputs, err)
                       : cutSpriteFrames(imagePath, width, height, options, cuts, inputs, err);
}

// The editor's cut list: each frame is cut from its own picture (every
// picture's size read and every box checked first), in the picture's own
// colours or in the pack's pixel layout, with its pivot; a frame's
// untrimmed size is its box.
int readCutListInput(const std::string& path, const std::vector<uint8_t>& text, const PackReading& reading,
                     const PackLimits& limits, PackInputs& inputs, std::ostream& err) {
    CutList list;
    std::string error;
    if (!parseCutList(text.data(), text.size(), list, error)) return fileError(err, path, error);
    const std::string folder = folderOfPath(path);
    struct Source {
        long width = 0, height = 0;
    };
    std::map<std::string, Source> pictures;
    for (const CutRecord& r : list.records) {
        const std::string picture = resolveNameIgnoringCase(inFolder(folder, r.picture));
        if (pictures.count(picture) == 0) {
            Source& size = pictures[picture];
            inputs.files.push_back(picture);
            if (const int code = readImageSize(picture, size.width, size.height, err); code != kExitOk) return code;
        }
        const Source& size = pictures[picture];
        if (long{r.x} + r.width > size.width || long{r.y} + r.height > size.height)
            return fileError(err, path,
                             "frame \"" + frameNameOf(r) + "\" lies outside " + picture + " (" +
                                 std::to_string(size.width) + " x " + std::to_string(size.height) +
                                 "); cut it again with the editor");
        if (const int code = takeFrameSize(path, frameNameOf(r), r.width, r.height, limits, inputs, err);
            code != kExitOk)
            return code;
        if (const int code = claimFrameName(path, frameNameOf(r), inputs, err); code != kExitOk) return code;
    }
    const std::vector<CutTag> tags = cutListTags(list);
    for (const CutTag& tag : tags)
        if (const auto [found, added] = inputs.animationInput.emplace(tag.name, path); !added)
            return fileError(err, path,
                             "animation \"" + tag.name + "\" has the name of an animation of " + found->second +
                                 "; nothing was written");
    const std::size_t first = inputs.frames.size();
    std::map<std::string, std::vector<PackCut>> cuts;
    for (const CutRecord& r : list.records) {
        PackFrame frame;
        frame.name = frameNameOf(r);
        frame.sourceWidth = r.width, frame.sourceHeight = r.height;
        frame.hasPivot = r.hasPivot;
        frame.pictureLook = !reading.spritesLook;
        frame.pivotX = static_cast<double>(r.pivotX) / r.width, frame.pivotY = static_cast<double>(r.pivotY) / r.height;
        cuts[resolveNameIgnoringCase(inFolder(folder, r.picture))].push_back(
            PackCut{inputs.frames.size(), r.x, r.y, r.width, r.height, 0, 0});
        inputs.frames.push_back(std::move(frame));
    }
    for (auto& [picture, group] : cuts) {
        const Source& size = pictures[picture];
        if (const int code =
                cutFrames(picture, size.width, size.height, reading, !reading.spritesLook, group, inputs, err);
            code != kExitOk)
            return code;
    }
    for (const CutTag& tag : tags) {
        AtlasAnimation animation{tag.name, {}};
        for (const std::size_t i : tag.records) animation.frames.push_back(first + i);
        inputs.animations.push_back(std::move(animation));
    }
    return kExitOk;
}

int readAtlasInput(const std::string& path, const PackReading& reading, const PackLimits& limits, PackInputs& inputs,
                   std::ostream& err) {
    std::vector<uint8_t> text;
    if (!readFile(path, text, err, kMaxAtlasJsonBytes)) return kExitFileError;
    inputs.files.push_back(path);
    if (looksLikeCutList(text)) return readCutListInput(path, text, reading, limits, inputs, err);
    Atlas atlas;
    std::string error;
    if (!parseAtlas(text, atlas, error)) return fileError(err, path, error);
    std::vector<uint8_t>().swap(text);
    for (const AtlasFrame& f : atlas.frames) {
        if (const int code = takeFrameSize(path, f.name, f.width, f.height, limits, inputs, err); code != kExitOk)
            return code;
        if (const int code = claimFrameName(path, f.name, inputs, err); code != kExitOk) return code;
    }
    const std::string folder = folderOfPath(path);
    const std::string imagePath = inFolder(folder, atlas.image);
    inputs.files.push_back(imagePath);
    long width = 0, height = 0;
    if (const int code = readImageSize(imagePath, width, height, err); code != kExitOk) return code;
    if (!framesFitImage(atlas, width, height, error)) return fileError(err, path, error);
    for (const AtlasAnimation& a : atlas.animations) {
        const auto [found, added] = inputs.animationInput.emplace(a.name, path);
        if (!added)
            return fileError(err, path,
                             "animation \"" + a.name + "\" has the name of an animation of " + found->second +
                                 "; nothing was written (give each sheet's animations names of their own, as "
                                 "grid --tags rows --tag-name 'tank_{n}')");
    }
    // Every size is known and checked: now the pixels.
    const std::size_t first = inputs.frames.size();
    // An image in the picture's colours (RGBA8888, or none said, as texture
    // packers' images are) gives every frame in them; one in the sprites'
    // look gives the frames' own sprite files where they are.
    const bool pictureLook = !reading.spritesLook && !isSpritesLookFormat(atlas.format);
    if (!reading.spritesLook && !pictureLook) inputs.spritesOnly.push_back(path);
    std::vector<PackCut> cuts;
    for (const AtlasFrame& f : atlas.frames) {
        PackFrame frame;
        frame.name = f.name;
        frame.sourceWidth = f.sourceWidth, frame.sourceHeight = f.sourceHeight;
        frame.offsetX = f.offsetX, frame.offsetY = f.offsetY;
        frame.hasPivot = f.hasPivot, frame.pivotX = f.pivotX, frame.pivotY = f.pivotY;
        frame.pictureLook = pictureLook;
        const std::string spritePath = inFolder(folder, f.name);
        SpriteImage sprite;
        if (f.width == 0 || f.height == 0) {
            // Nothing to show: the frame keeps its place and its offset.
        } else if (!pictureLook && readOwnSprite(spritePath, reading.sprite, f, sprite)) {
            inputs.files.push_back(spritePath);
            keepVisible(sprite.pixels.data(), sprite.width, sprite.height, f.offsetX, f.offsetY, frame);
        } else {
            cuts.push_back(PackCut{inputs.frames.size(), f.x, f.y, f.width, f.height, f.offsetX, f.offsetY});
        }
        inputs.frames.push_back(std::move(frame));
    }
    if (!cuts.empty())
        if (const int code = cutFrames(imagePath, width, height, reading, pictureLook, cuts, inputs, err);
            code != kExitOk)
            return code;
    for (AtlasAnimation& a : atlas.animations) {
        for (std::size_t& i : a.frames) i += first;
        inputs.animations.push_back(std::move(a));
    }
    return kExitOk;
}

bool isAtlasName(const std::string& path) {
    return path.size() > 5 && file_io_parts::lowerAscii(path.substr(path.size() - 5)) == ".json";
}

}  // namespace

int readPackInput(const std::string& path, const std::string& jsonFolder, const PackReading& reading,
                  const PackLimits& limits, PackInputs& inputs, std::ostream& err) {
    return isAtlasName(path) ? readAtlasInput(path, reading, limits, inputs, err)
                             : readSpriteInput(path, jsonFolder, reading, limits, inputs, err);
}
