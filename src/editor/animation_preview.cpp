#include "editor/animation_preview.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "editor/cut_list_file.h"
#include "editor/editor_state.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "formats/limits.h"
#include "platform/platform.h"

namespace {

constexpr int kFastest = 60;
// A tag's frames are held while it plays: sixteen screens' worth at most.
constexpr std::size_t kMostTagPixels = 16 * kImageCapacity;

// The cells of the box's row that lie wholly in the picture: the first
// one's column on the screen and how many there are.
struct RowCells {
    long firstX = 0;
    int count = 0;
};

RowCells rowCells() {
    Editor& editor = currentEditor();
    RowCells cells;
    const long width = editor.boxWidth, left = editor.imageLeft, right = left + editor.imageWidth;
    if (editor.imageWidth <= 0 || width <= 0 || editor.boxHeight <= 0) return cells;
    const long offset = ((editor.boxX - left) % width + width) % width;
    cells.firstX = left + offset;
    cells.count = static_cast<int>((right - cells.firstX) / width);
    return cells;
}

int frameNow(int count) {
    Editor& editor = currentEditor();
    const AnimationPreview& p = editor.work.preview;
    if (count <= 0) return -1;
    const uint64_t elapsed = platform::tickMs() - p.startedAt;
    return static_cast<int>(elapsed * static_cast<uint64_t>(p.framesPerSecond) / 1000 % static_cast<uint64_t>(count));
}

// The point of a frame that stays put while its tag plays: its pivot, or
// without one its bottom-right corner, where F6 places a sprite.
struct Anchor {
    long x = 0, y = 0;
};

// Puts every frame on a stage of one size with their anchors on one point,
// so that the corner shows the animation as an engine draws it at one
// place rather than each frame wherever its size puts it. The stage keeps
// only what the corner can show (a screen's width and height of its bottom
// right); false, with the frames left as they are, when the stages would
// take more than a tag may hold.
bool lineUpOnAnchors(std::vector<SpriteImage>& frames, const std::vector<Anchor>& anchors) {
    // How far the frames reach from the common point, each way.
    long left = anchors[0].x, up = anchors[0].y;
    long right = frames[0].width - left, down = frames[0].height - up;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        left = std::max(left, anchors[i].x), up = std::max(up, anchors[i].y);
        right = std::max(right, frames[i].width - anchors[i].x);
        down = std::max(down, frames[i].height - anchors[i].y);
    }
    const long wholeWidth = left + right, wholeHeight = up + down;
    const long width = std::min<long>(wholeWidth, kFrameWidth), height = std::min<long>(wholeHeight, kFrameHeight);
    if (static_cast<std::size_t>(width * height) > kMostTagPixels / frames.size()) return false;
    // The stage's first column and row within the whole that takes every frame.
    const long skipX = wholeWidth - width, skipY = wholeHeight - height;
    std::vector<SpriteImage> staged(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SpriteImage& stage = staged[i];
        stage.width = static_cast<int16_t>(width), stage.height = static_cast<int16_t>(height);
        stage.pixels.assign(static_cast<std::size_t>(width * height), Pixel16{0});
        const long atX = left - anchors[i].x - skipX, atY = up - anchors[i].y - skipY;
        for (long r = std::max(0L, -atY); r < frames[i].height && atY + r < height; ++r)
            for (long c = std::max(0L, -atX); c < frames[i].width && atX + c < width; ++c)
                stage.pixels[static_cast<std::size_t>((atY + r) * width + atX + c)] =
                    frames[i].pixels[static_cast<std::size_t>(r * frames[i].width + c)];
    }
    frames = std::move(staged);
    return true;
}

// The sprite files of the list's tag number `tag`, as saved, lined up on
// their pivots when any has one; false when there is no such tag or none
// of its files can be read.
bool loadTag(int tag) {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    const CutListCache& cache = currentCutList(true);
    if (cache.state != CutListCache::State::Read) return false;
    const std::vector<CutTag> tags = cutListTags(cache.list);
    if (tag < 0 || static_cast<std::size_t>(tag) >= tags.size()) return false;
    std::vector<SpriteImage> frames;
    std::vector<std::string> files;
    std::vector<Anchor> anchors;
    bool anyPivot = false;
    std::size_t pixels = 0;
    std::string skipped;
    for (const std::size_t i : tags[static_cast<std::size_t>(tag)].records) {
        const CutRecord& r = cache.list.records[i];
        const std::string file = spriteFileOf(r.spriteNumber);
        files.push_back(resolveNameIgnoringCase(file));
        std::vector<uint8_t> bytes;
        std::string error;
        SpriteImage sprite;
        const bool read = readWholeFile(resolveNameIgnoringCase(file), kMaxFileBytes, bytes, error) == ReadResult::Ok &&
                          decodeSprite(r.form, bytes.data(), bytes.size(), editor.pixelFormat, sprite, error);
        if (!read || sprite.pixels.empty() || sprite.pixels.size() > kMostTagPixels - pixels) {
            skipped += (skipped.empty() ? "" : ", ") + file;
            continue;
        }
        pixels += sprite.pixels.size();
        anyPivot = anyPivot || r.hasPivot;
        anchors.push_back(r.hasPivot ? Anchor{r.pivotX, r.pivotY} : Anchor{sprite.width, sprite.height});
        frames.push_back(std::move(sprite));
    }
    if (!skipped.empty())
        reportProblem("preview of " + tags[static_cast<std::size_t>(tag)].name + " leaves out " + skipped +
                      " (missing, unreadable in its recorded form, or too many pixels)");
    if (frames.empty()) return false;
    if (anyPivot && !lineUpOnAnchors(frames, anchors))
        reportProblem("preview of " + tags[static_cast<std::size_t>(tag)].name +
                      ": too many pixels to line its frames up on their pivots; each stands in the corner");
    p.tag = tag;
    p.tagName = tags[static_cast<std::size_t>(tag)].name;
    p.tagFrames = std::move(frames);
    p.tagFiles = std::move(files);
    ++p.tagLoads;
    return true;
}

// Brings the frame shown up to the clock, the box and the picture.
void update() {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    if (p.source == AnimationPreview::Source::Tag) {
        const int index = frameNow(static_cast<int>(p.tagFrames.size()));
        if (index != p.frameIndex) p.frameIndex = index, ++p.frameChanges;
        return;
    }
    if (p.source != AnimationPreview::Source::Row) return;
    const RowCells cells = rowCells();
    const int index = frameNow(cells.count);
    if (index == p.frameIndex && p.boxX == editor.boxX && p.boxY == editor.boxY && p.boxWidth == editor.boxWidth &&
        p.boxHeight == editor.boxHeight && p.pictureChanges == editor.pictureChanges)
        return;
    p.frameIndex = index;
    p.boxX = editor.boxX, p.boxY = editor.boxY, p.boxWidth = editor.boxWidth, p.boxHeight = editor.boxHeight;
    p.pictureChanges = editor.pictureChanges;
    ++p.frameChanges;
    p.frame = SpriteImage{};
    const long column = cells.firstX + long{index} * editor.boxWidth - editor.imageLeft;
    const long row0 = editor.boxY - editor.imageTop;
    if (index < 0 || row0 < 0 || row0 + editor.boxHeight > editor.imageHeight) return;
    p.frame.width = editor.boxWidth, p.frame.height = editor.boxHeight;
    p.frame.pixels.resize(static_cast<std::size_t>(editor.boxWidth) * static_cast<std::size_t>(editor.boxHeight));
    const Pixel16* picture = imageBuffer();
    for (long r = 0; r < editor.boxHeight; ++r)
        std::memcpy(p.frame.pixels.data() + r * editor.boxWidth, picture + (row0 + r) * editor.imageWidth + column,
                    static_cast<std::size_t>(editor.boxWidth) * sizeof(Pixel16));
}

}  // namespace

void stepPreviewSource() {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    using Source = AnimationPreview::Source;
    const Source was = p.source;
    const int nextTag = was == Source::Tag ? p.tag + 1 : 0;
    p.source = Source::Off;
    p.tagFrames.clear();
    p.frame = SpriteImage{};
    p.frameIndex = -1;
    ++p.frameChanges;
    p.startedAt = platform::tickMs();
    if (was == Source::Off && rowCells().count > 0) {
        p.source = Source::Row;
        return;
    }
    try {
        if (was != Source::Off || rowCells().count == 0)
            if (loadTag(nextTag)) p.source = Source::Tag;
    } catch (const std::bad_alloc&) {
        p.tagFrames.clear();
        reportProblem("not enough memory to hold the tag's frames; the preview stops");
    }
}

void refreshPlayedTag() {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    if (p.source != AnimationPreview::Source::Tag) return;
    const CutListCache& cache = currentCutList(true);
    if (cache.state != CutListCache::State::Read) return;
    const std::vector<CutTag> tags = cutListTags(cache.list);
    // By name: a tag made or gone meanwhile moves the others in the list.
    const auto same = std::find_if(tags.begin(), tags.end(), [&](const CutTag& t) { return t.name == p.tagName; });
    if (same == tags.end()) return;
    try {
        if (loadTag(static_cast<int>(same - tags.begin()))) ++p.frameChanges;
    } catch (const std::bad_alloc&) {
        reportProblem("not enough memory to read the tag's frames again; the preview shows them as they were");
    }
}

void changePreviewRate(int steps) {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    // The frame shown stays: the clock starts again from it.
    const int shown = std::max(p.frameIndex, 0);
    p.framesPerSecond = std::clamp(p.framesPerSecond + steps, 1, kFastest);
    p.startedAt = platform::tickMs() - static_cast<uint32_t>(shown * 1000 / p.framesPerSecond);
}

const SpriteImage* previewFrame() {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    update();
    if (p.source == AnimationPreview::Source::Tag && p.frameIndex >= 0)
        return &p.tagFrames[static_cast<std::size_t>(p.frameIndex)];
    if (p.source == AnimationPreview::Source::Row) return &p.frame;
    return nullptr;
}

std::string previewKey() {
    Editor& editor = currentEditor();
    const AnimationPreview& p = editor.work.preview;
    update();
    return p.source == AnimationPreview::Source::Off ? "" : "preview " + std::to_string(p.frameChanges);
}

std::string previewLine() {
    Editor& editor = currentEditor();
    const AnimationPreview& p = editor.work.preview;
    const std::string rate = std::to_string(p.framesPerSecond) + " fps";
    switch (p.source) {
        case AnimationPreview::Source::Off: return "";
        case AnimationPreview::Source::Row:
            return "row: " + std::to_string(p.frameIndex + 1) + " of " + std::to_string(rowCells().count) + ", " + rate;
        case AnimationPreview::Source::Tag:
            return p.tagName + ": " + std::to_string(p.frameIndex + 1) + " of " + std::to_string(p.tagFrames.size()) +
                   ", " + rate;
    }
    return "";
}
