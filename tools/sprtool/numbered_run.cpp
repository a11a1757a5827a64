#include "sprtool/numbered_run.h"

#include <optional>
#include <set>
#include <sstream>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "sprtool/atlas.h"
#include "sprtool/image_files.h"
#include "sprtool/reports.h"
#include "sprtool/sprite_pixels.h"
#include "sprtool/tool_files.h"

namespace {

// The atlas of a run's sprites as JSON. An exit code.
int makeAtlas(const std::string& pictureName, int pictureWidth, int pictureHeight, const std::string& pngBeside,
              const std::vector<NumberedBox>& boxes, const NumberedRunOptions& options, std::string& text,
              std::ostream& err) {
    const AtlasOptions& wanted = options.atlas;
    const std::string& json = *wanted.json;
    const std::string jsonFolder = folderOfPath(json);
    Atlas atlas;
    atlas.imageWidth = pictureWidth, atlas.imageHeight = pictureHeight;
    if (wanted.spritesLook) atlas.format = options.sprite.format == PixelFormat::Rgb555 ? "RGBA5551" : "RGB565";
    // No browser decodes PCX or TGA: such a picture goes beside the atlas
    // as a PNG, transparent where the sprites are.
    atlas.image = pathRelativeTo(jsonFolder, pngBeside.empty() ? pictureName : pngBeside);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NumberedBox& b = boxes[i];
        AtlasFrame frame;
        const long number = options.batch.first + static_cast<long>(i);
        if (!wanted.namePattern)
            frame.name = pathRelativeTo(jsonFolder, inFolder(options.batch.dir, std::to_string(number) + ".SPR"));
        else
            expandNamePattern(*wanted.namePattern, number, frame.name);  // checked when it was read
        frame.x = b.x, frame.y = b.y, frame.width = b.width, frame.height = b.height;
        frame.offsetX = b.x - b.cell.x, frame.offsetY = b.y - b.cell.y;
        frame.sourceWidth = b.cell.width, frame.sourceHeight = b.cell.height;
        atlas.frames.push_back(frame);
    }
    std::set<std::string> names;
    for (const AtlasFrame& f : atlas.frames)
        if (!names.insert(f.name).second) return fileError(err, json, "two frames would be named " + f.name);
    if (wanted.tagRows)
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (atlas.animations.empty() || boxes[i].row != boxes[atlas.animations.back().frames.back()].row) {
                AtlasAnimation animation;
                expandNamePattern(wanted.tagPattern, boxes[i].row, animation.name);
                atlas.animations.push_back(animation);
            }
            atlas.animations.back().frames.push_back(i);
        }
    try {
        text = atlasJson(atlas, wanted.layout);
    } catch (const std::exception&) {
        return fileError(err, json, "the names it would hold are not valid UTF-8, which JSON needs");
    }
    return kExitOk;
}

// The PNG written beside an atlas: always one, for a PNG picture too,
// since the picture itself would show engines what the sprites leave out
// (its black or key colour where they are transparent) and may lie where
// the atlas's folder cannot reach.
std::string pngBesideAtlas(const std::string& json) {
    std::string stem = json;
    if (stem.size() > 5 && file_io_parts::lowerAscii(stem.substr(stem.size() - 5)) == ".json")
        stem.resize(stem.size() - 5);
    return stem + ".png";
}

// The picture's own pixels for an atlas image: its colours, and its alpha
// where it has one (every level of it); where it has none, transparent
// where the sprites are (pure black, or the key colour).
bool pictureAsItIs(const std::string& path, const Picture& sprites, const PictureOptions& options,
                   image_files::RgbaImage& image, std::string& error) {
    if (!image_files::readImage(path, kMaxToolPicturePixels, image, error)) return false;
    if (image.width != sprites.width || image.height != sprites.height) {
        error = "changed while it was read";
        return false;
    }
    if (image.hasAlpha && !options.key && !options.blackTransparent) return true;
    for (std::size_t i = 0; i < sprites.pixels.size(); ++i) image.rgba[i * 4 + 3] = sprites.pixels[i] == 0 ? 0 : 255;
    return true;
}

std::string trimmedFolder(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string folderForNames(const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; }

// The numbers a run gives its sprites, first .. first + count - 1.
struct RunNumbers {
    long first;
    std::size_t count;
    // The number of the sprite a name within the folder would reach (any
    // case the system matches), if it is one of these.
    std::optional<long> of(const std::string& name) const {
        const std::string key = nameKey(name);
        std::size_t digits = 0;
        while (digits < key.size() && digits < 8 && key[digits] >= '0' && key[digits] <= '9') ++digits;
        if (digits == 0 || digits == 8) return std::nullopt;
        const long number = std::stol(key.substr(0, digits));
        if (number < first || std::size_t(number - first) >= count) return std::nullopt;
        if (nameKey(std::to_string(number) + ".SPR") != key) return std::nullopt;
        return number;
    }
};

}  // namespace

std::vector<CommandOption> withNumberedRunOptions(std::vector<CommandOption> own) {
    own.insert(own.end(), {{"--first", "N"},
                           {"--run", nullptr},
                           {"--555", nullptr},
                           {"--dir", "DIR"},
                           {"--force", nullptr},
                           {"--json", "FILE"},
                           {"--json-layout", "hash|array"},
                           {"--atlas-pixels", "picture|sprites"},
                           {"--name", "PATTERN"},
                           {"--tags", "rows"},
                           {"--tag-name", "P"},
                           {"--key", "RRGGBB"},
                           {"--black-transparent", nullptr},
                           {"--alpha", "N"}});
    return own;
}

int NumberedSpriteRun::open(const std::string& pictureName, const std::string& pictureType, std::size_t mostFiles,
                            const NumberedRunOptions& options, std::ostream& err) {
    pictureName_ = pictureName, pictureType_ = pictureType, options_ = options;
    countKnown_ = mostFiles != kCountUnknown;
    if (!countKnown_) mostFiles = kMostNumberedFiles;
    if (mostFiles > kMostNumberedFiles)
        return fileError(err, pictureName,
                         "would make " + std::to_string(mostFiles) + " sprite files, more than the " +
                             std::to_string(kMostNumberedFiles) + " one run writes; nothing was written");
    mostFiles_ = mostFiles;
    const std::string& dir = options.batch.dir;
    const std::optional<std::string>& json = options.atlas.json;
    // The folders are made, with their parents, when they are not there
    // yet, and taken away again if the run fails. A sprite folder that is
    // not there is made whole on the side and named at the end, so that
    // thousands of files land as one name, not one by one; not when the
    // atlas's folder is to be made too, which might lie inside it.
    const bool atlasFolderThere =
        !json || folderOfPath(*json).empty() || kindOfPath(folderOfPath(*json)) == PathKind::Folder;
    if (!dir.empty() && atlasFolderThere && kindOfPath(dir) == PathKind::Missing) {
        // Where the parents or the folder aside cannot be made, making the
        // folder itself says why.
        std::ostringstream unsaid;
        std::string error;
        folderAside_ = folders_.make(folderOfPath(trimmedFolder(dir)), unsaid) && staged_.stageFolder(dir, error);
    }
    if ((!folderAside_ && !folders_.make(dir, err)) || (json && !folders_.make(folderOfPath(*json), err)))
        return kExitFileError;
    // The folder is read once: resolving each name by reading it again would
    // make a batch of n files cost n reads of a folder growing to n names.
    listing_ = listFolder(folderForNames(dir));
    if (json) {
        pngBeside_ = pngBesideAtlas(*json);
        if (!pngBeside_.empty()) others_.push_back(pngBeside_);
    }
    // A run that learns its count only as it goes checks what needs the
    // count once it knows it, before anything lands.
    if (const int code = checkNames(countKnown_ ? mostFiles : 0, err); code != kExitOk) return code;
    if (!countKnown_) {
        std::ostringstream unsaid;
        clashesCannotStop_ = checkNames(kMostNumberedFiles, unsaid) == kExitOk;
    }
    // A trial of the atlas before any sprite is written, so that a name it
    // cannot hold stops the run before it has changed anything.
    if (json) {
        std::string text;
        const std::vector<NumberedBox> one = {NumberedBox{0, 0, 1, 1}};
        if (const int code = makeAtlas(pictureName, 1, 1, pngBeside_, one, options, text, err); code != kExitOk)
            return code;
    }
    // Each name looked up once before the writers start, a name at a time
    // and kept nowhere: the system then knows the free ones, and the
    // writers' own look at each target no longer waits on the folder that
    // the other writers are filling (16,384 files of 8 x 8: 0.85 s so, 1.4 s
    // without; 3 s for the most cells a run takes).
    // A folder made on the side holds no names to look up, and a killed
    // run's folder aside is left in its parent.
    // Without the count, the writers look each name up themselves.
    if (folderAside_) {
        removeStaleTemporariesOnce(folderOfPath(trimmedFolder(dir)));
    } else {
        if (countKnown_)
            for (std::size_t i = 0; i < mostFiles; ++i) kindOfPath(targetOf(i));
        removeStaleTemporariesOnce(folderForNames(dir));
    }
    pool_ = std::make_unique<SpriteWriterPool>(
        SpriteWriterSettings{options.sprite.writtenForm(), options.sprite.format, options.batch.force}, staged_);
    return kExitOk;
}

void NumberedSpriteRun::add(const NumberedBox& box, std::vector<Pixel16> pixels) {
    const std::size_t index = boxes_.size();
    boxes_.push_back(box);
    if (index >= mostFiles_) return;  // more than open was told: never written
    pool_->add(SpriteJob{index, targetOf(index), std::move(pixels), box.width, box.height});
}

int NumberedSpriteRun::knowCount(std::size_t count, std::ostream& err) {
    if (countKnown_) return kExitOk;
    countKnown_ = true;
    return checkNames(count, err);
}

int NumberedSpriteRun::checkNames(std::size_t count, std::ostream& err) const {
    const RunNumbers numbers{options_.batch.first, count};
    RunFiles files;
    files.inputs.push_back(pictureName_);
    std::vector<std::string> others = {pictureName_};
    if (options_.atlas.json) others.push_back(*options_.atlas.json);
    others.insert(others.end(), others_.begin(), others_.end());
    // Only a sprite whose name is taken in the folder, or is the name of
    // one of the few other files, can clash with anything: the others are
    // new names, distinct by their numbers.
    std::set<long> checked;
    for (const std::string& name : listing_.names)
        if (const std::optional<long> number = numbers.of(name)) checked.insert(*number);
    // Nothing is written when any file would be overwritten unasked.
    if (!options_.batch.force && !checked.empty()) {
        const std::string name = resolveInListing(listing_, std::to_string(*checked.begin()) + ".SPR");
        return fileError(err, inFolder(options_.batch.dir, name), "exists; nothing was written (--force overwrites)");
    }
    for (const std::string& other : others)
        if (const std::optional<long> number = numbers.of(file_io_parts::splitPath(other).base))
            checked.insert(*number);
    for (const long number : checked) files.outputs.push_back(targetOf(std::size_t(number - numbers.first)));
    files.outputs.insert(files.outputs.end(), others.begin() + 1, others.end());
    return refuseClashes(files, err) ? kExitFileError : kExitOk;
}

std::string NumberedSpriteRun::targetOf(std::size_t index) const {
    const std::string name = std::to_string(options_.batch.first + static_cast<long>(index)) + ".SPR";
    return inFolder(options_.batch.dir, resolveInListing(listing_, name));
}

int NumberedSpriteRun::close(int pictureWidth, int pictureHeight, const Picture* whole, std::ostream& out,
                             std::ostream& err) {
    const std::optional<StagedFailure> failure = pool_ ? pool_->finish() : std::nullopt;
    if (boxes_.size() > mostFiles_)
        return fileError(err, options_.batch.dir, "more sprites than the run was opened for");
    const std::size_t count = boxes_.size();
    if (const int code = knowCount(count, err); code != kExitOk) return code;
    if (failure) return fileError(err, failure->target, failure->reason + "; nothing was written");
    if (const std::optional<std::string>& json = options_.atlas.json) {
        std::string text, error;
        if (const int code =
                makeAtlas(pictureName_, pictureWidth, pictureHeight, pngBeside_, boxes_, options_, text, err);
            code != kExitOk)
            return code;
        StagedFailure staging;
        if (!pngBeside_.empty()) {
            std::vector<uint8_t> png;
            if (whole == nullptr) return fileError(err, pngBeside_, "the picture was not kept to be written");
            image_files::RgbaImage image;
            if (options_.atlas.spritesLook)
                image = rgbaOfPixels(whole->pixels.data(), whole->width, whole->height, options_.sprite.format);
            else if (!pictureAsItIs(pictureName_, *whole, options_.picture, image, error))
                return fileError(err, pictureName_, error);
            if (!image_files::encodePng(image, png, error)) return fileError(err, pngBeside_, error);
            // A PNG beside the atlas is made on the side: it replaces no
            // other file unasked.
            if (!staged_.stage(count, pngBeside_, png.data(), png.size(),
                               options_.batch.force ? StagedLanding::Replace : StagedLanding::KeepIfSame, staging))
                return fileError(err, staging.target, staging.reason);
        }
        if (!staged_.stage(count + 1, *json, reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                           StagedLanding::Replace, staging))
            return fileError(err, staging.target, staging.reason + "; nothing was written");
    }
    StagedFailure landing;
    if (!staged_.commit(landing)) {
        if (landing.existed)
            return fileError(err, landing.target,
                             "was made by another program while this run wrote; it was left as it is and nothing "
                             "was written (--force overwrites)");
        return fileError(err, landing.target, landing.reason + "; nothing was written");
    }
    folders_.keep();
    if (options_.batch.first + static_cast<long>(count) - 1 > 100)
        err << "sprtool: warning: sprite numbers above 100 cannot be reached with the editor's F1\n";
    for (std::size_t i = 0; i < count; ++i) {
        const NumberedBox& b = boxes_[i];
        out << shownPath(
                   inFolder(options_.batch.dir, std::to_string(options_.batch.first + static_cast<long>(i)) + ".SPR"))
            << "  x " << b.x << "  y " << b.y << "  " << b.width << " x " << b.height << "\n";
    }
    return kExitOk;
}

int writeNumberedSprites(const std::string& pictureName, const Picture& picture, const std::vector<NumberedBox>& boxes,
                         const NumberedRunOptions& options, std::ostream& out, std::ostream& err) {
    NumberedSpriteRun run;
    if (const int code = run.open(pictureName, picture.type, boxes.size(), options, err); code != kExitOk) return code;
    for (const NumberedBox& b : boxes) run.add(b, cutBox(picture, b.x, b.y, b.width, b.height));
    return run.close(picture.width, picture.height, &picture, out, err);
}
