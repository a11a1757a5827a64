/*
 * Cuts frames out of a picture while its rows are decoded, trims each to what is visible, and
 * stores box, offset and pixels in its PackFrame. RowCutter gathers the rows of each cut and hands
 * over a cut as soon as it is whole; visibleBox and keepBox then trim it. cutSpriteFrames does
 * this once, in 16-bit pixels. cutPictureFrames does it in RGBA, and reads the picture a second
 * time as 16-bit pixels when those must say what is transparent. Both compare the picture's size
 * with the one the caller planned the cuts for.
 */
#include "sprtool/pack_cuts.h"

#include <algorithm>
#include <functional>

#include "sprtool/image_files.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

namespace {

// The box of what shows in a frame of width x height; width 0 when nothing does.
struct VisibleBox {
    int left = 0, top = 0, width = 0, height = 0;
};

// Calls `visible` with the row-major index of each pixel. In a frame of 4 x 3 where only (1, 0)
// and (2, 2) show, left is 1, top 0, right 2 and bottom 2, so the box is 2 x 3 at (1, 0).
template <class Visible>
VisibleBox visibleBox(int width, int height, Visible visible) {
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (visible(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)))
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
    // `right` is still -1 only if no pixel was visible.
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// The frame takes the box (at its offset in the untrimmed frame) and its
// pixels, `channels` values a pixel, out of rows `width` pixels long.
template <class Value>
void keepBox(const Value* pixels, int width, std::size_t channels, const VisibleBox& box, int offsetX, int offsetY,
             PackFrame& frame, std::vector<Value>& kept) {
    // An empty box gives width and height 0 and no pixels.
    frame.width = box.width, frame.height = box.height;
    // The cut may itself be a trimmed part of a larger frame, so the offsets add up: a cut at
    // offset 5 that loses 2 more columns on the left ends at 7.
    frame.offsetX = offsetX + box.left, frame.offsetY = offsetY + box.top;
    kept.clear();
    const std::size_t row = static_cast<std::size_t>(box.width) * channels;
    kept.resize(row * static_cast<std::size_t>(box.height));
    for (int y = 0; y < box.height; ++y)
        std::copy_n(pixels + (static_cast<std::size_t>(box.top + y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(box.left)) *
                                 channels,
                    row, kept.data() + static_cast<std::size_t>(y) * row);
}

// Trims RGBA pixels of a cut to those of at least `minAlpha`.
void keepVisibleColours(const std::vector<uint8_t>& rgba, const PackCut& cut, int minAlpha, PackFrame& frame) {
    // The threshold decides the box only. Fainter pixels inside the box keep their own alpha.
    const VisibleBox box =
        visibleBox(cut.width, cut.height, [&](std::size_t i) { return rgba[i * 4 + 3] >= minAlpha; });
    keepBox(rgba.data(), cut.width, 4, box, cut.offsetX, cut.offsetY, frame, frame.colours);
    frame.pictureLook = true;
}

// Hands the image's rows, from the top, to the cuts they cross, `channels`
// values a pixel, and each cut whose last row has come to `done`.
template <class Value>
class RowCutter {
public:
    using Done = std::function<void(std::size_t cut, std::vector<Value>& pixels)>;
    // Keeps a reference to `cuts`, which must outlive the cutter. Cuts are opened in order of
    // their top row, but `done` gets the index in the caller's list.
    RowCutter(const std::vector<PackCut>& cuts, std::size_t channels, Done done)
        : cuts_(cuts), channels_(channels), done_(std::move(done)), order_(cuts.size()), pixels_(cuts.size()) {
        for (std::size_t i = 0; i < cuts.size(); ++i) order_[i] = i;
        std::stable_sort(order_.begin(), order_.end(),
                         [&](std::size_t a, std::size_t b) { return cuts[a].y < cuts[b].y; });
    }
    // False once every cut is whole: the rest of the image is not needed.
    bool row(int y, const Value* row) {
        // Opens the cuts that begin on this row. The test is for equality, so rows must come one
        // by one from the top: a cut whose first row was skipped would never open, nor would those
        // after it. Buffers are allocated only here, which keeps memory to the cuts being crossed.
        for (; next_ < order_.size() && cuts_[order_[next_]].y == y; ++next_) {
            const PackCut& c = cuts_[order_[next_]];
            pixels_[order_[next_]].resize(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) *
                                          channels_);
            active_.push_back(order_[next_]);
        }
        for (std::size_t k = 0; k < active_.size();) {
            const PackCut& c = cuts_[active_[k]];
            std::vector<Value>& pixels = pixels_[active_[k]];
            const std::size_t rowValues = static_cast<std::size_t>(c.width) * channels_;
            // `row` is indexed by the picture's own columns, from 0. Nothing is checked here: a
            // cut must lie inside the picture and be at least one row high.
            std::copy_n(row + static_cast<std::size_t>(c.x) * channels_, rowValues,
                        pixels.data() + static_cast<std::size_t>(y - c.y) * rowValues);
            // A cut at y 10 of height 3 has its last row at 12, where 13 < 13 fails and the cut is
            // handed over.
            if (y + 1 < c.y + c.height) {
                ++k;
                continue;
            }
            done_(active_[k], pixels);
            std::vector<Value>().swap(pixels);
            // The last open cut moves into the freed place, so k stays put to visit it: {3, 5, 8}
            // without 3 becomes {8, 5}.
            active_[k] = active_.back();
            active_.pop_back();
        }
        return !finished();
    }
    bool finished() const { return next_ == order_.size() && active_.empty(); }

private:
    const std::vector<PackCut>& cuts_;
    std::size_t channels_;
    Done done_;
    // order_ holds cut indexes by top row, of which those before next_ have been opened; active_
    // holds the ones open now.
    std::vector<std::size_t> order_, active_;
    std::vector<std::vector<Value>> pixels_;
    std::size_t next_ = 0;
};

// Reads the image's rows in the sprites' look into the cutter, only the
// columns the cuts take converted. An exit code.
int readSpriteRows(const std::string& imagePath, long width, long height, const PictureOptions& options,
                   const std::vector<PackCut>& cuts, RowCutter<Pixel16>& cutter, std::ostream& err) {
    // The span that covers all cuts: for cuts of 20 columns at x 10 and 8 at x 50, left is 10 and
    // columns is 58 - 10 = 48.
    int left = static_cast<int>(width), right = 0;
    for (const PackCut& c : cuts) left = std::min(left, c.x), right = std::max(right, c.x + c.width);
    bool sizeChanged = false;
    PictureRows reader;
    reader.left = left, reader.columns = right - left;
    // Returning false stops the reading. The flag tells that stop from other failures, for which
    // no further message is added below.
    reader.begin = [&](int w, int h, const std::string&) {
        sizeChanged = w != width || h != height;
        return !sizeChanged;
    };
    reader.row = [&](int y, const Pixel16* row) { return cutter.row(y, row); };
    if (!readPictureRows(imagePath, options, reader, err)) {
        if (sizeChanged) return fileError(err, imagePath, "changed while it was read");
        return kExitFileError;
    }
    // A picture can end early without an error, which would leave frames without pixels.
    if (!cutter.finished()) return fileError(err, imagePath, "ended before the frames' last row");
    return kExitOk;
}

}  // namespace

// In sprite pixels 0 means transparent, so the frame is trimmed to its non-zero ones.
void keepVisible(const Pixel16* pixels, int width, int height, int offsetX, int offsetY, PackFrame& frame) {
    const VisibleBox box = visibleBox(width, height, [&](std::size_t i) { return pixels[i] != 0; });
    keepBox(pixels, width, 1, box, offsetX, offsetY, frame, frame.pixels);
}

int cutSpriteFrames(const std::string& imagePath, long width, long height, const PictureOptions& options,
                    const std::vector<PackCut>& cuts, PackInputs& inputs, std::ostream& err) {
    RowCutter<Pixel16> cutter(cuts, 1, [&](std::size_t k, std::vector<Pixel16>& pixels) {
        const PackCut& c = cuts[k];
        keepVisible(pixels.data(), c.width, c.height, c.offsetX, c.offsetY, inputs.frames[c.frame]);
    });
    return readSpriteRows(imagePath, width, height, options, cuts, cutter, err);
}

int cutPictureFrames(const std::string& imagePath, long width, long height, const PictureOptions& options,
                     const std::vector<PackCut>& cuts, PackInputs& inputs, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (!readFile(imagePath, bytes, err, image_files::kMaxPictureFileBytes)) return kExitFileError;
    bool sizeChanged = false, ownAlpha = false;
    // Without --alpha, any alpha above 0 counts as visible; the default of 128 in PictureOptions
    // is not used here.
    const int minAlpha = options.alphaGiven ? options.alphaThreshold : 1;
    // Without alpha of its own, a cut waits whole for the sprites' look to
    // say where it is transparent.
    std::vector<std::vector<uint8_t>> waiting(cuts.size());
    // `begin` has set ownAlpha before the first row comes. The swap takes the pixels over without
    // copying them, and the cutter then frees an empty buffer.
    RowCutter<uint8_t> cutter(cuts, 4, [&](std::size_t k, std::vector<uint8_t>& rgba) {
        if (ownAlpha)
            keepVisibleColours(rgba, cuts[k], minAlpha, inputs.frames[cuts[k].frame]);
        else
            waiting[k].swap(rgba);
    });
    const auto begin = [&](int w, int h, bool hasAlpha) {
        sizeChanged = w != width || h != height;
        // A key colour or --black-transparent overrules the picture's alpha, so the cuts then wait
        // for the second reading.
        ownAlpha = hasAlpha && !options.key && !options.blackTransparent;
    };
    // `begin` has no result to stop with, so a changed size is caught here, before the cutter
    // copies from a row of another width.
    const auto row = [&](int y, const uint8_t* rgba) { return !sizeChanged && cutter.row(y, rgba); };
    std::string error;
    if (!image_files::decodeImageRows(bytes, imagePath, kMaxToolPicturePixels, begin, row, error))
        return fileError(err, imagePath, error);
    std::vector<uint8_t>().swap(bytes);
    // Tested before finished(), because a changed size leaves the cutter unfinished too and would
    // get the wrong message.
    if (sizeChanged) return fileError(err, imagePath, "changed while it was read");
    if (!cutter.finished()) return fileError(err, imagePath, "ended before the frames' last row");
    if (ownAlpha) return kExitOk;
    // The second reading uses the same cuts, so k finds the colours kept from the first. Each
    // 16-bit pixel sets one alpha, 0 where it is 0 and 255 elsewhere, and leaves the colours
    // alone; the trim then needs only alpha 1.
    RowCutter<Pixel16> masks(cuts, 1, [&](std::size_t k, std::vector<Pixel16>& sprite) {
        std::vector<uint8_t>& rgba = waiting[k];
        for (std::size_t i = 0; i < sprite.size(); ++i) rgba[i * 4 + 3] = sprite[i] == 0 ? 0 : 255;
        keepVisibleColours(rgba, cuts[k], 1, inputs.frames[cuts[k].frame]);
        std::vector<uint8_t>().swap(rgba);
    });
    return readSpriteRows(imagePath, width, height, options, cuts, masks, err);
}
