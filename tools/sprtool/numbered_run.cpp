#include "sprtool/numbered_run.h"

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "formats/file_io.h"
#include "sprtool/atlas.h"

namespace {

// The atlas of a run's sprites as JSON, and the PNG it needs written beside
// it ("" when the picture is a PNG already). An exit code.
int makeAtlas(const std::string& pictureName, int pictureWidth, int pictureHeight, const std::string& pictureType,
              const std::vector<NumberedBox>& boxes, int first, const std::string& dir, const std::string& json,
              const ParsedArgs& args, std::string& text, std::string& pngToWrite, std::ostream& err) {
    AtlasLayout layout = AtlasLayout::Hash;
    if (const std::string* value = args.value("--json-layout"); value != nullptr && !parseAtlasLayout(*value, layout))
        return usageError(err, "--json-layout takes hash or array", "");
    const std::string jsonFolder = folderOfPath(json);
    Atlas atlas;
    atlas.imageWidth = pictureWidth, atlas.imageHeight = pictureHeight;
    if (pictureType == "PNG") {
        atlas.image = pathRelativeTo(jsonFolder, pictureName);
    } else {
        // No browser decodes PCX or TGA: the picture goes beside the atlas
        // as a PNG, transparent where the sprites are.
        std::string stem = json;
        if (stem.size() > 5 && stem.compare(stem.size() - 5, 5, ".json") == 0) stem.resize(stem.size() - 5);
        pngToWrite = stem + ".png";
        if (refuseSameFile(pngToWrite, pictureName, err) || refuseSameFile(pngToWrite, json, err))
            return kExitFileError;
        atlas.image = pathRelativeTo(jsonFolder, pngToWrite);
    }
    const std::string* pattern = args.value("--name");
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const NumberedBox& b = boxes[i];
        AtlasFrame frame;
        const long number = first + static_cast<long>(i);
        if (pattern == nullptr)
            frame.name = pathRelativeTo(jsonFolder, inFolder(dir, std::to_string(number) + ".SPR"));
        else if (!expandNamePattern(*pattern, number, frame.name))
            return usageError(err, "--name takes text with {n} or {n:0W} in it, as heli_{n:02}", "");
        frame.x = b.x, frame.y = b.y, frame.width = b.width, frame.height = b.height;
        frame.offsetX = b.x - b.cell.x, frame.offsetY = b.y - b.cell.y;
        frame.sourceWidth = b.cell.width, frame.sourceHeight = b.cell.height;
        atlas.frames.push_back(frame);
    }
    std::set<std::string> names;
    for (const AtlasFrame& f : atlas.frames)
        if (!names.insert(f.name).second) return fileError(err, json, "two frames would be named " + f.name);
    if (const std::string* tags = args.value("--tags")) {
        if (*tags != "rows") return usageError(err, "--tags takes rows", "");
        const std::string tagPattern = args.value("--tag-name") != nullptr ? *args.value("--tag-name") : "row_{n}";
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (atlas.animations.empty() || boxes[i].row != boxes[atlas.animations.back().frames.back()].row) {
                AtlasAnimation animation;
                if (!expandNamePattern(tagPattern, boxes[i].row, animation.name))
                    return usageError(err, "--tag-name takes text with {n} or {n:0W} in it", "");
                atlas.animations.push_back(animation);
            }
            atlas.animations.back().frames.push_back(i);
        }
    }
    try {
        text = atlasJson(atlas, layout);
    } catch (const std::exception&) {
        return fileError(err, json, "the names it would hold are not valid UTF-8, which JSON needs");
    }
    return kExitOk;
}

std::string folderForNames(const std::string& dir) { return dir.empty() || dir.back() == '/' ? dir : dir + "/"; }

}  // namespace

int NumberedSpriteRun::open(const std::string& pictureName, int first, std::size_t mostFiles, const ParsedArgs& args,
                            std::ostream& err) {
    pictureName_ = pictureName, first_ = first, args_ = &args;
    const std::string* folder = args.value("--dir");
    dir_ = folder != nullptr ? *folder : "";
    // The folder is made, with its parents, when it is not there yet.
    if (!dir_.empty()) {
        struct stat st {};
        if (stat(dir_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return fileError(err, dir_, "not a folder");
        std::error_code failed;
        std::filesystem::create_directories(dir_, failed);
        if (failed) return fileError(err, dir_, "cannot make the folder: " + failed.message());
    }
    // The folder is read once: resolving each name by reading it again would
    // make a batch of n files cost n reads of a folder growing to n names.
    const FolderListing listing = listFolder(folderForNames(dir_));
    const bool force = args.has("--force");
    const std::string* json = args.value("--json");
    if (json != nullptr && refuseSameFile(*json, pictureName, err)) return kExitFileError;
    for (std::size_t i = 0; i < mostFiles; ++i) {
        const std::string name = std::to_string(first + static_cast<long>(i)) + ".SPR";
        const std::string resolved = resolveInListing(listing, name);
        // Nothing is written when any file would be overwritten unasked.
        if (!force && listing.names.count(resolved) != 0)
            return fileError(err, inFolder(dir_, resolved), "exists; nothing was written (--force overwrites)");
        targets_.push_back(inFolder(dir_, resolved));
        // Nor when an output is the picture itself or another output.
        if ((force && refuseSameFile(targets_.back(), pictureName, err)) ||
            (json != nullptr && refuseSameFile(*json, targets_.back(), err)))
            return kExitFileError;
    }
    // A trial of the atlas before any sprite is written, so that a name it
    // cannot hold stops the run before it has changed anything.
    if (json != nullptr) {
        std::string text, png;
        const std::vector<NumberedBox> one = {NumberedBox{0, 0, 1, 1}};
        if (const int code = makeAtlas(pictureName, 1, 1, "PNG", one, first, dir_, *json, args, text, png, err);
            code != kExitOk)
            return code;
    }
    removeStaleTemporariesOnce(folderForNames(dir_));
    pool_ = std::make_unique<SpriteWriterPool>(SpriteWriterSettings{formOf(args), formatOf(args), force});
    return kExitOk;
}

void NumberedSpriteRun::add(const NumberedBox& box, std::vector<Pixel16> pixels) {
    const std::size_t index = boxes_.size();
    boxes_.push_back(box);
    if (index >= targets_.size()) return;  // more than open was told: never written
    pool_->add(SpriteJob{index, targets_[index], std::move(pixels), box.width, box.height});
}

bool NumberedSpriteRun::atlasNeedsPicture(const std::string& pictureType) const {
    return args_ != nullptr && args_->value("--json") != nullptr && pictureType != "PNG";
}

int NumberedSpriteRun::close(int pictureWidth, int pictureHeight, const std::string& pictureType, const Picture* whole,
                             std::ostream& out, std::ostream& err) {
    const std::optional<SpriteWriteFailure> failure = pool_ ? pool_->finish() : std::nullopt;
    const std::size_t written = failure ? failure->index : std::min(boxes_.size(), targets_.size());
    if (first_ + static_cast<long>(boxes_.size()) - 1 > 100)
        err << "sprtool: warning: sprite numbers above 100 cannot be reached with the editor's F1\n";
    for (std::size_t i = 0; i < written; ++i) {
        const NumberedBox& b = boxes_[i];
        out << inFolder(dir_, std::to_string(first_ + static_cast<long>(i)) + ".SPR") << "  x " << b.x << "  y " << b.y
            << "  " << b.width << " x " << b.height << "\n";
    }
    if (failure && failure->existed)
        return fileError(err, failure->target,
                         "was made by another program while this run wrote; it was left as it is and the run "
                         "stopped (--force overwrites)");
    if (failure) return fileError(err, failure->target, failure->reason);
    if (boxes_.size() > targets_.size()) return fileError(err, dir_, "more sprites than the run was opened for");
    if (const std::string* json = args_->value("--json")) {
        std::string text, png, error;
        if (const int code = makeAtlas(pictureName_, pictureWidth, pictureHeight, pictureType, boxes_, first_, dir_,
                                       *json, *args_, text, png, err);
            code != kExitOk)
            return code;
        if (!png.empty() && (whole == nullptr || !writePictureAsPng(*whole, formatOf(*args_), png, err)))
            return whole == nullptr ? fileError(err, png, "the picture was not kept to be written") : kExitFileError;
        if (!replaceFile(*json, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error))
            return fileError(err, *json, error);
    }
    return kExitOk;
}

int writeNumberedSprites(const std::string& pictureName, const Picture& picture, const std::vector<NumberedBox>& boxes,
                         int first, const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    NumberedSpriteRun run;
    if (const int code = run.open(pictureName, first, boxes.size(), args, err); code != kExitOk) return code;
    for (const NumberedBox& b : boxes) run.add(b, cutBox(picture, b.x, b.y, b.width, b.height));
    return run.close(picture.width, picture.height, picture.type, &picture, out, err);
}
