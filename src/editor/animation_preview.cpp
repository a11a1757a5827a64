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

// The sprite files of the list's tag number `tag`, as saved; false when
// there is no such tag or none of its files can be read.
bool loadTag(int tag) {
    Editor& editor = currentEditor();
    AnimationPreview& p = editor.work.preview;
    const CutListCache& cache = currentCutList(true);
    if (cache.state != CutListCache::State::Read) return false;
    const std::vector<CutTag> tags = cutListTags(cache.list);
    if (tag < 0 || static_cast<std::size_t>(tag) >= tags.size()) return false;
    std::vector<SpriteImage> frames;
    std::size_t pixels = 0;
    std::string skipped;
    for (const std::size_t i : tags[static_cast<std::size_t>(tag)].records) {
        const CutRecord& r = cache.list.records[i];
        const std::string file = spriteFileOf(r.spriteNumber);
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
        frames.push_back(std::move(sprite));
    }
    if (!skipped.empty())
        reportProblem("preview of " + tags[static_cast<std::size_t>(tag)].name + " leaves out " + skipped +
                      " (missing, unreadable in its recorded form, or too many pixels)");
    if (frames.empty()) return false;
    p.tag = tag;
    p.tagName = tags[static_cast<std::size_t>(tag)].name;
    p.tagFrames = std::move(frames);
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
