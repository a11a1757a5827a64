/*
 * Turns frames that already have a place on a page into finished pages: their sizes, their RGBA
 * pixels and the atlas that describes each one. pagesOf comes first, since its pages carry the
 * frame lists that pageTexture and pageAtlas walk; pageAtlas also needs the result of
 * animationPages. Places are looked up by a frame's index in the inputs, so both lists must keep
 * the same order. animationGroups stands apart and needs no places: it tells which frames are tied
 * together by animations.
 */
#include "sprtool/pack_pages.h"

#include <algorithm>

#include "sprtool/sprite_pixels.h"

namespace {

// Doubles up from 1, so 65 gives 128 and 64 stays 64; v must be at most 2^30, or the doubling
// overflows int.
int powerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

std::size_t pageOfFrame(const std::vector<PackPlace>& places, std::size_t frame) {
    return static_cast<std::size_t>(places[frame].page);
}

}  // namespace

// Union-find over frame indices: frames linked through shared animations, even indirectly, end
// with the same value, the index of one frame of the group. Animations {0, 1} and {1, 2} give 0,
// 0, 0, while a frame 3 in no animation keeps 3.
std::vector<std::size_t> animationGroups(const PackInputs& inputs) {
    std::vector<std::size_t> parent(inputs.frames.size());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = i;
    const auto root = [&parent](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const AtlasAnimation& a : inputs.animations)
        for (const std::size_t i : a.frames) parent[root(i)] = root(a.frames.front());
    for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = root(i);
    return parent;
}

std::vector<PackPage> pagesOf(const PackInputs& inputs, const std::vector<PackPlace>& places,
                              const std::vector<PackSize>& used, const PackStyle& style) {
    // At least one page exists even when no sizes are given, so frames placed on page 0 still have
    // a list to go to.
    std::vector<PackPage> pages(std::max<std::size_t>(1, used.size()));
    for (std::size_t p = 0; p < used.size(); ++p) {
        // The padding after the last frame of a row or column is cut off.
        PackPage& page = pages[p];
        page.width = std::max(1, used[p].width - style.padding),
        page.height = std::max(1, used[p].height - style.padding);
        // Rounding must follow the cut: a used width of 130 with padding 2 becomes 128 and stays
        // there, where 130 itself would round to 256.
        if (style.powerOfTwo) page.width = powerOfTwoAtLeast(page.width), page.height = powerOfTwoAtLeast(page.height);
    }
    // Going through the frames in order leaves each page's list ascending, which the binary search
    // in pageAtlas relies on.
    for (std::size_t i = 0; i < inputs.frames.size(); ++i) pages[pageOfFrame(places, i)].frames.push_back(i);
    return pages;
}

image_files::RgbaImage pageTexture(const PackInputs& inputs, const PackPage& page, const std::vector<PackPlace>& places,
                                   const PackStyle& style) {
    const std::size_t width = static_cast<std::size_t>(page.width);
    image_files::RgbaImage texture{page.width, page.height, std::vector<uint8_t>(width * std::size_t(page.height) * 4)};
    const int e = style.extrude;
    for (const std::size_t i : page.frames) {
        const PackFrame& f = inputs.frames[i];
        // A frame with nothing visible has no pixel to repeat, and the clamps below would get an
        // upper bound of -1.
        if (f.width == 0) continue;
        // A place is the corner of the extruded block, so the frame's own pixels start e further
        // in.
        const int x0 = places[i].x + e, y0 = places[i].y + e;
        // The pixels, then their edges repeated outward (clamped reads).
        for (int y = -e; y < f.height + e; ++y) {
            const int sy = std::clamp(y, 0, f.height - 1);
            uint8_t* out = &texture.rgba[(std::size_t(y0 + y) * width + std::size_t(x0 - e)) * 4];
            for (int x = -e; x < f.width + e; ++x, out += 4) {
                // With e = 1 and a width of 3, x runs from -1 to 3 and reads columns 0, 0, 1, 2,
                // 2.
                const std::size_t at =
                    std::size_t(sy) * std::size_t(f.width) + std::size_t(std::clamp(x, 0, f.width - 1));
                if (f.pictureLook) {
                    std::copy_n(&f.colours[at * 4], 4, out);
                    continue;
                }
                // The texture starts zeroed, so a skipped pixel stays fully transparent.
                if (f.pixels[at] == 0) continue;
                expandPixel(style.format, f.pixels[at], out[0], out[1], out[2]);
                out[3] = 255;
            }
        }
    }
    return texture;
}

// Gives the page that holds all frames of an animation, or -1 when they are spread over several;
// an animation without frames goes to page 0.
std::vector<long> animationPages(const PackInputs& inputs, const std::vector<PackPlace>& places) {
    std::vector<long> pages;
    pages.reserve(inputs.animations.size());
    for (const AtlasAnimation& a : inputs.animations) {
        long page = a.frames.empty() ? 0 : static_cast<long>(pageOfFrame(places, a.frames.front()));
        for (const std::size_t i : a.frames)
            if (static_cast<long>(pageOfFrame(places, i)) != page) page = -1;
        pages.push_back(page);
    }
    return pages;
}

Atlas pageAtlas(const PackInputs& inputs, const PackPage& page, std::size_t index, const std::vector<PackPlace>& places,
                const PackStyle& style, const std::vector<long>& animationPages, const std::string& image) {
    Atlas atlas;
    atlas.image = image;
    atlas.imageWidth = page.width, atlas.imageHeight = page.height;
    // The picture's own colours once any frame has them; otherwise the
    // sprites' look, in their layout.
    const bool pictureLook = std::any_of(page.frames.begin(), page.frames.end(),
                                         [&](std::size_t i) { return inputs.frames[i].pictureLook; });
    if (!pictureLook) atlas.format = spritesLookFormat(style.format);
    atlas.frames.reserve(page.frames.size());
    for (const std::size_t i : page.frames) {
        const PackFrame& f = inputs.frames[i];
        AtlasFrame frame;
        frame.name = f.name;
        // Must match where pageTexture draws the frame, inside its extruded border.
        frame.x = f.width == 0 ? 0 : places[i].x + style.extrude;
        frame.y = f.width == 0 ? 0 : places[i].y + style.extrude;
        frame.width = f.width, frame.height = f.height;
        frame.offsetX = f.offsetX, frame.offsetY = f.offsetY;
        frame.sourceWidth = f.sourceWidth, frame.sourceHeight = f.sourceHeight;
        frame.hasPivot = f.hasPivot, frame.pivotX = f.pivotX, frame.pivotY = f.pivotY;
        atlas.frames.push_back(frame);
    }
    for (std::size_t a = 0; a < inputs.animations.size(); ++a) {
        // An animation marked -1 matches no index and so appears in no page's atlas.
        if (animationPages[a] != static_cast<long>(index)) continue;
        // Frame indices change from the inputs' to the page's: on a page of frames 2, 5, 9, an
        // animation 9, 2 becomes 2, 0. Each is sure to be found, as the whole animation lies on
        // this page.
        AtlasAnimation kept{inputs.animations[a].name, {}};
        kept.frames.reserve(inputs.animations[a].frames.size());
        // The page's frames are in the inputs' order: a frame's place on
        // the page is where it sorts among them.
        for (const std::size_t i : inputs.animations[a].frames)
            kept.frames.push_back(static_cast<std::size_t>(std::lower_bound(page.frames.begin(), page.frames.end(), i) -
                                                           page.frames.begin()));
        atlas.animations.push_back(std::move(kept));
    }
    return atlas;
}
