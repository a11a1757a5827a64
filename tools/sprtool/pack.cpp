// sprtool pack: sprites trimmed and packed into one texture (or more pages),
// with an atlas that keeps each frame's untrimmed size and offset.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "sprtool/atlas.h"
#include "sprtool/commands.h"
#include "sprtool/image_files.h"
#include "sprtool/packer.h"
#include "sprtool/tool_io.h"
#include "sprtool/transparency.h"

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

constexpr const char* kHelp =
    "usage: sprtool pack INPUT... -o ATLAS.png --json ATLAS.json [--padding N]\n"
    "                 [--extrude N] [--max-size N] [--pot] [--json-layout hash|array]\n"
    "                 [--raw | --run] [--555]\n"
    "Trims each sprite to its visible pixels and packs them into one texture\n"
    "(MaxRects, best short side fit; the same inputs always give the same\n"
    "texture), written as ATLAS.png with an atlas ATLAS.json whose frames keep\n"
    "their untrimmed size and offset. INPUT is a sprite file (its frame named\n"
    "after the file) or an atlas JSON that grid, auto or pack wrote (its frames\n"
    "with their names and animations: from the sprite files they name, or cut\n"
    "from its image and made 16-bit as cut makes them).\n"
    "  --padding N    N transparent pixels between frames (2)\n"
    "  --extrude N    each frame's edge pixels repeated N times around it (0),\n"
    "                 against seams when an engine filters the texture\n"
    "  --max-size N   pages at most N x N (2048); frames that do not fit one\n"
    "                 go to more pages, ATLAS-1.png and ATLAS-1.json and so on\n"
    "  --pot          page sides rounded up to powers of two\n"
    "  --raw, --run, --555   how the sprite files are read (as topng)\n";

struct Source {
    std::string name;
    int sourceWidth = 0, sourceHeight = 0;  // untrimmed
    int offsetX = 0, offsetY = 0;           // of the trimmed pixels in the untrimmed frame
    image_files::RgbaImage pixels;          // trimmed
};

// The box of the pixels with any alpha; an empty image when none.
image_files::RgbaImage trimmed(const image_files::RgbaImage& image, int& left, int& top) {
    int l = image.width, t = image.height, r = -1, b = -1;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 4 + 3] != 0)
                l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    left = r < 0 ? 0 : l, top = b < 0 ? 0 : t;
    image_files::RgbaImage out{r < 0 ? 0 : r - l + 1, b < 0 ? 0 : b - t + 1, {}};
    out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(&image.rgba[(std::size_t(t + y) * std::size_t(image.width) + std::size_t(l)) * 4],
                    std::size_t(out.width) * 4, &out.rgba[std::size_t(y) * std::size_t(out.width) * 4]);
    return out;
}

// A frame cut from an image: x, y, w, h within it.
image_files::RgbaImage cutRgba(const image_files::RgbaImage& image, int x, int y, int w, int h) {
    image_files::RgbaImage out{w, h, std::vector<uint8_t>(std::size_t(w) * std::size_t(h) * 4)};
    for (int row = 0; row < h; ++row)
        std::copy_n(&image.rgba[(std::size_t(y + row) * std::size_t(image.width) + std::size_t(x)) * 4],
                    std::size_t(w) * 4, &out.rgba[std::size_t(row) * std::size_t(w) * 4]);
    return out;
}

bool readSpriteSource(const std::string& path, const std::string& jsonFolder, const SpriteOptions& args, Source& source,
                      std::ostream& err) {
    SpriteImage sprite;
    if (!readSpriteFile(path, args, sprite, err)) return false;
    image_files::RgbaImage image{sprite.width, sprite.height, std::vector<uint8_t>(sprite.pixels.size() * 4, 0)};
    for (std::size_t i = 0; i < sprite.pixels.size(); ++i)
        if (sprite.pixels[i] != 0) {
            uint8_t* p = &image.rgba[i * 4];
            expandPixel(args.format, sprite.pixels[i], p[0], p[1], p[2]);
            p[3] = 255;
        }
    source.name = pathRelativeTo(jsonFolder, path);
    source.sourceWidth = sprite.pixels.empty() ? 0 : sprite.width;
    source.sourceHeight = sprite.pixels.empty() ? 0 : sprite.height;
    source.pixels = trimmed(image, source.offsetX, source.offsetY);
    return true;
}

// A frame of an atlas image as its sprite holds it: thresholded and in 16
// bits, by the rule cut and grid follow for pictures with alpha.
image_files::RgbaImage asSpritePixels(const image_files::RgbaImage& image, PixelFormat format) {
    TransparencyRule rule;
    rule.pictureHasAlpha = true;
    TransparencyCounts counts;
    std::vector<uint8_t> rgb;
    toSpriteRgb(image.rgba, rule, rgb, counts);
    image_files::RgbaImage out{image.width, image.height, std::vector<uint8_t>(image.rgba.size(), 0)};
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        const Pixel16 p = fromRgb888(format, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        if (p == 0) continue;
        expandPixel(format, p, out.rgba[i * 4], out.rgba[i * 4 + 1], out.rgba[i * 4 + 2]);
        out.rgba[i * 4 + 3] = 255;
    }
    return out;
}

int readAtlasSources(const std::string& path, const SpriteOptions& args, std::vector<Source>& sources,
                     std::vector<AtlasAnimation>& animations, std::ostream& err) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, err)) return kExitFileError;
    using nlohmann::json;
    const json atlas = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (atlas.is_discarded() || !atlas.is_object() || !atlas.contains("frames") || !atlas.contains("meta") ||
        !atlas["meta"].contains("image") || !atlas["meta"]["image"].is_string())
        return fileError(err, path, "not an atlas: no frames, or no meta.image");
    const std::string imagePath = inFolder(folderOfPath(path), atlas["meta"]["image"].get<std::string>());
    image_files::RgbaImage image;
    std::string error;
    if (!image_files::readImage(imagePath, std::size_t{8192} * 8192, image, error))
        return fileError(err, imagePath, error);
    std::map<std::string, std::size_t> byName;
    const auto add = [&](const std::string& name, const json& f) {
        const auto number = [&](const json& o, const char* k) {
            return o.contains(k) && o[k].is_number_integer() ? o[k].get<int>() : -1;
        };
        const json& r = f.value("frame", json::object());
        const json& sss = f.value("spriteSourceSize", json::object());
        const json& ss = f.value("sourceSize", json::object());
        const int x = number(r, "x"), y = number(r, "y"), w = number(r, "w"), h = number(r, "h");
        if (x < 0 || y < 0 || w < 0 || h < 0 || x > image.width - w || y > image.height - h ||
            f.value("rotated", false))
            return false;
        Source s;
        s.name = name;
        int left = 0, top = 0;
        // The frame's own sprite file where its name is one (as grid and
        // auto name them), so that the texture holds the sprites' pixels.
        const std::string spritePath = inFolder(folderOfPath(path), name);
        SpriteImage sprite;
        std::ostringstream quiet;
        if (fileExists(spritePath) && readSpriteFile(spritePath, args, sprite, quiet) && sprite.width == w &&
            sprite.height == h) {
            image_files::RgbaImage own{w, h, std::vector<uint8_t>(sprite.pixels.size() * 4, 0)};
            for (std::size_t i = 0; i < sprite.pixels.size(); ++i)
                if (sprite.pixels[i] != 0) {
                    expandPixel(args.format, sprite.pixels[i], own.rgba[i * 4], own.rgba[i * 4 + 1],
                                own.rgba[i * 4 + 2]);
                    own.rgba[i * 4 + 3] = 255;
                }
            s.pixels = trimmed(own, left, top);
        } else {
            s.pixels = trimmed(asSpritePixels(cutRgba(image, x, y, w, h), args.format), left, top);
        }
        s.offsetX = std::max(0, number(sss, "x")) + left, s.offsetY = std::max(0, number(sss, "y")) + top;
        s.sourceWidth = number(ss, "w") >= 0 ? number(ss, "w") : w;
        s.sourceHeight = number(ss, "h") >= 0 ? number(ss, "h") : h;
        byName[name] = sources.size();
        sources.push_back(std::move(s));
        return true;
    };
    const json& frames = atlas["frames"];
    if (frames.is_array()) {
        for (const json& f : frames)
            if (!f.is_object() || !f.contains("filename") || !f["filename"].is_string() ||
                !add(f["filename"].get<std::string>(), f))
                return fileError(err, path, "a frame without a name or outside its image");
    } else if (frames.is_object()) {
        for (const auto& [name, f] : frames.items())
            if (!f.is_object() || !add(name, f)) return fileError(err, path, "a frame outside its image");
    }
    if (atlas.contains("animations") && atlas["animations"].is_object())
        for (const auto& [name, list] : atlas["animations"].items()) {
            AtlasAnimation animation{name, {}};
            if (list.is_array())
                for (const json& frame : list)
                    if (frame.is_string() && byName.count(frame.get<std::string>()) != 0)
                        animation.frames.push_back(byName[frame.get<std::string>()]);
            if (!animation.frames.empty()) animations.push_back(animation);
        }
    return kExitOk;
}

int parseCount(const ParsedArgs& args, const char* option, int fallback, int low, int high, int& value,
               std::ostream& err) {
    value = fallback;
    if (const std::string* text = args.value(option)) {
        const auto n = parseInt(*text);
        if (!n || *n < low || *n > high)
            return usageError(
                err,
                std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high),
                kHelp);
        value = *n;
    }
    return kExitOk;
}

std::string withPage(const std::string& path, std::size_t page, std::size_t pages) {
    if (pages <= 1) return path;
    const std::size_t dot = path.rfind('.'), slash = path.rfind('/');
    std::string suffix = "-";
    suffix += std::to_string(page);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

int powerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    const std::string* png = args.value("-o");
    const std::string* json = args.value("--json");
    if (png == nullptr || json == nullptr)
        return usageError(err, "pack needs -o ATLAS.png and --json ATLAS.json", kHelp);
    if (args.positional.empty()) return usageError(err, "pack needs at least one input", kHelp);
    int padding = 0, extrude = 0, maxSize = 0;
    for (const auto& [option, fallback, low, high, target] :
         {std::tuple{"--padding", 2, 0, 64, &padding}, std::tuple{"--extrude", 0, 0, 16, &extrude},
          std::tuple{"--max-size", 2048, 16, 16384, &maxSize}})
        if (const int code = parseCount(args, option, fallback, low, high, *target, err); code != kExitOk) return code;
    AtlasLayout layout = AtlasLayout::Hash;
    if (const std::string* value = args.value("--json-layout"); value != nullptr && !parseAtlasLayout(*value, layout))
        return usageError(err, "--json-layout takes hash or array", kHelp);
    SpriteOptions spriteOptions;
    if (const std::string problem = readSpriteOptions(args, spriteOptions); !problem.empty())
        return usageError(err, problem, kHelp);
    for (const std::string& input : args.positional)
        for (const std::string* output : {png, json})
            if (refuseSameFile(*output, input, err)) return kExitFileError;

    std::vector<Source> sources;
    std::vector<AtlasAnimation> animations;
    const std::string jsonFolder = folderOfPath(*json);
    for (const std::string& input : args.positional) {
        const bool isAtlas = input.size() > 5 && input.compare(input.size() - 5, 5, ".json") == 0;
        if (isAtlas) {
            if (const int code = readAtlasSources(input, spriteOptions, sources, animations, err); code != kExitOk)
                return code;
        } else {
            Source source;
            if (!readSpriteSource(input, jsonFolder, spriteOptions, source, err)) return kExitFileError;
            sources.push_back(std::move(source));
        }
    }
    std::set<std::string> names;
    for (const Source& s : sources)
        if (!names.insert(s.name).second) return fileError(err, *json, "two frames would be named " + s.name);

    // Each frame takes its pixels, the extruded edge around them, and the
    // padding to its right and below; the last padding is cut off again.
    std::vector<PackSize> sizes;
    for (const Source& s : sources)
        sizes.push_back(s.pixels.width == 0 ? PackSize{}
                                            : PackSize{s.pixels.width + 2 * extrude + padding,
                                                       s.pixels.height + 2 * extrude + padding});
    std::vector<PackPlace> places;
    std::vector<PackSize> pages;
    if (!packMaxRects(sizes, maxSize + padding, places, pages))
        return fileError(err, *png, "a frame is larger than --max-size " + std::to_string(maxSize));
    if (pages.empty()) pages.push_back({1, 1});

    long spriteArea = 0, textureArea = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        int width = std::max(1, pages[p].width - padding), height = std::max(1, pages[p].height - padding);
        if (args.has("--pot")) width = powerOfTwoAtLeast(width), height = powerOfTwoAtLeast(height);
        image_files::RgbaImage texture{width, height,
                                       std::vector<uint8_t>(std::size_t(width) * std::size_t(height) * 4)};
        Atlas atlas;
        const std::string pagePng = withPage(*png, p, pages.size()), pageJson = withPage(*json, p, pages.size());
        atlas.image = pathRelativeTo(folderOfPath(pageJson), pagePng);
        atlas.imageWidth = width, atlas.imageHeight = height;
        std::map<std::size_t, std::size_t> frameOf;  // source index to frame index on this page
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Source& s = sources[i];
            const bool here = s.pixels.width == 0 ? p == 0 : std::size_t(places[i].page) == p;
            if (!here) continue;
            const int x0 = places[i].x + extrude, y0 = places[i].y + extrude;
            // The pixels, then their edges repeated outward (clamped reads).
            for (int y = -extrude; y < s.pixels.height + extrude; ++y)
                for (int x = -extrude; x < s.pixels.width + extrude; ++x) {
                    if (s.pixels.width == 0) break;
                    const int sx = std::clamp(x, 0, s.pixels.width - 1), sy = std::clamp(y, 0, s.pixels.height - 1);
                    std::copy_n(&s.pixels.rgba[(std::size_t(sy) * std::size_t(s.pixels.width) + std::size_t(sx)) * 4],
                                4, &texture.rgba[(std::size_t(y0 + y) * std::size_t(width) + std::size_t(x0 + x)) * 4]);
                }
            AtlasFrame frame;
            frame.name = s.name;
            frame.x = s.pixels.width == 0 ? 0 : x0, frame.y = s.pixels.width == 0 ? 0 : y0;
            frame.width = s.pixels.width, frame.height = s.pixels.height;
            frame.offsetX = s.offsetX, frame.offsetY = s.offsetY;
            frame.sourceWidth = s.sourceWidth, frame.sourceHeight = s.sourceHeight;
            frameOf[i] = atlas.frames.size();
            atlas.frames.push_back(frame);
            spriteArea += long{s.pixels.width} * s.pixels.height;
        }
        for (const AtlasAnimation& a : animations) {
            AtlasAnimation kept{a.name, {}};
            for (std::size_t i : a.frames)
                if (frameOf.count(i) != 0) kept.frames.push_back(frameOf[i]);
            if (!kept.frames.empty()) atlas.animations.push_back(kept);
        }
        textureArea += long{width} * height;
        std::string text, error;
        try {
            text = atlasJson(atlas, layout);
        } catch (const std::exception&) {
            return fileError(err, pageJson, "the names it would hold are not valid UTF-8, which JSON needs");
        }
        if (!image_files::writePng(pagePng, texture, error)) return fileError(err, pagePng, error);
        if (!writeFile(pageJson, std::vector<uint8_t>(text.begin(), text.end()), err)) return kExitFileError;
        out << pagePng << "  " << width << " x " << height << "  " << atlas.frames.size() << " frames\n";
    }
    out << "density " << (textureArea > 0 ? 100 * spriteArea / textureArea : 0)
        << " % (sprite pixels / texture pixels)\n";
    return kExitOk;
}

}  // namespace

const Command kPackCommand = {
    "pack",
    "pack INPUT... -o ATLAS.png --json ATLAS.json [options]  sprites packed into a texture",
    kHelp,
    {{"--pot", "--raw", "--run", "--555"}, {"-o", "--json", "--padding", "--extrude", "--max-size", "--json-layout"}},
    run};
