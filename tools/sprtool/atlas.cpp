/*
 * Turns an atlas into JSON text and holds the small helpers for layouts, paths and frame names
 * around it. atlasJson writes the frames in their order, then turns each animation's frame indices
 * into names, and asks tagOf whether the same animation can also be a frame tag. Its two name sets
 * live beside the objects they describe, so that adding a member needs no search. The helpers that
 * can refuse their input return false and leave the message to the caller.
 */
#include "sprtool/atlas.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "formats/file_io_parts.h"
#include "formats/utf8_paths.h"

namespace {

using json = nlohmann::ordered_json;

// object[key] = value, in the order set: a new key is appended without the
// ordered map's search of every key before it, which made an atlas of
// 100,000 frames take minutes; a key set before gets the new value.
void setMember(json& object, std::unordered_set<std::string>& keys, const std::string& key, json value) {
    // The set must know every key already in the object; one added by another way would be
    // appended a second time below.
    if (!keys.insert(key).second) {
        object[key] = std::move(value);
        return;
    }
    // The ordered map is a vector of pairs underneath. The cast reaches the vector's own
    // emplace_back, as the map's emplace looks for the key first.
    static_cast<json::object_t::Container&>(*object.get_ptr<json::object_t*>()).emplace_back(key, std::move(value));
}

}  // namespace

std::string spritesLookFormat(PixelFormat layout) { return layout == PixelFormat::Rgb555 ? "RGBA5551" : "RGB565"; }

bool isSpritesLookFormat(const std::string& format) { return format == "RGB565" || format == "RGBA5551"; }

std::string atlasJson(const Atlas& atlas, AtlasLayout layout) {
    // In the order written: Aseprite's frameTags count frames in the order of
    // the file, hash layout included.
    const auto frameJson = [](const AtlasFrame& f) {
        // A 10 x 8 frame at 0, 0 of a 10 x 8 source is untrimmed; at 3, 0 of a 16 x 8 source it is
        // trimmed.
        const bool trimmed = f.offsetX != 0 || f.offsetY != 0 || f.width != f.sourceWidth || f.height != f.sourceHeight;
        json entry{
            {"frame", {{"x", f.x}, {"y", f.y}, {"w", f.width}, {"h", f.height}}},
            {"rotated", false},
            {"trimmed", trimmed},
            {"spriteSourceSize", {{"x", f.offsetX}, {"y", f.offsetY}, {"w", f.width}, {"h", f.height}}},
            {"sourceSize", {{"w", f.sourceWidth}, {"h", f.sourceHeight}}},
            // Milliseconds a frame shows, as Aseprite writes it: without it
            // Phaser's createFromAseprite makes animations that never move on.
            {"duration", kFrameMilliseconds},
        };
        if (f.hasPivot) {
            entry["pivot"] = {{"x", f.pivotX}, {"y", f.pivotY}};
            entry["anchor"] = {{"x", f.pivotX}, {"y", f.pivotY}};
        }
        return entry;
    };
    json frames = layout == AtlasLayout::Hash ? json::object() : json::array();
    std::unordered_set<std::string> frameNames;
    for (const AtlasFrame& f : atlas.frames) {
        if (layout == AtlasLayout::Hash) {
            setMember(frames, frameNames, f.name, frameJson(f));
        } else {
            json entry = {{"filename", f.name}};
            // update adds the other members after `filename`, which therefore stays first in the
            // entry.
            entry.update(frameJson(f));
            frames.push_back(entry);
        }
    }
    json meta = {{"app", "sprtool"},
                 {"version", "1"},
                 {"image", atlas.image},
                 {"format", atlas.format},
                 {"size", {{"w", atlas.imageWidth}, {"h", atlas.imageHeight}}},
                 {"scale", "1"}};
    json result = {{"frames", frames}};
    // Without animations neither `animations` nor `frameTags` is written. With animations that all
    // make no tag, `frameTags` is there as an empty list.
    if (!atlas.animations.empty()) {
        json animations = json::object(), tags = json::array();
        std::unordered_set<std::string> animationNames;
        for (const AtlasAnimation& a : atlas.animations) {
            // The indices are used unchecked, so each must be below the number of frames.
            json names = json::array();
            // PixiJS names the frames of a list by their place in it.
            for (std::size_t i : a.frames)
                names.push_back(layout == AtlasLayout::Hash ? atlas.frames[i].name : std::to_string(i));
            setMember(animations, animationNames, a.name, std::move(names));
            AtlasTag tag;
            if (tagOf(a, tag))
                tags.push_back({{"name", a.name},
                                {"from", tag.from},
                                {"to", tag.to},
                                {"direction", tag.reverse ? "reverse" : "forward"}});
        }
        result["animations"] = animations;
        meta["frameTags"] = tags;
    }
    // This copies meta, so it has to come after frameTags is set.
    result["meta"] = meta;
    return result.dump(2) + "\n";
}

bool tagOf(const AtlasAnimation& animation, AtlasTag& tag) {
    const std::vector<std::size_t>& frames = animation.frames;
    if (frames.empty()) return false;
    // The first two frames settle the direction: 5, 4, 3 is reverse since 4 + 1 is 5. A single
    // frame counts as forward.
    const bool reverse = frames.size() > 1 && frames[1] + 1 == frames[0];
    // In a reverse run the step below 0 wraps to the largest size_t, which equals no real index,
    // so 1, 0, 1 is refused.
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i] != (reverse ? frames[i - 1] - 1 : frames[i - 1] + 1)) return false;
    // The tag is written only once the whole run has passed. `from` is the lower end in both
    // directions: 5, 4, 3 gives from 3, to 5, reverse.
    tag.reverse = reverse;
    tag.from = reverse ? frames.back() : frames.front();
    tag.to = reverse ? frames.front() : frames.back();
    return true;
}

// On false `layout` keeps the value it had.
bool parseAtlasLayout(const std::string& text, AtlasLayout& layout) {
    if (text == "array")
        layout = AtlasLayout::Array;
    else if (text == "hash")
        layout = AtlasLayout::Hash;
    else
        return false;
    return true;
}

// On Windows a folder also ends at a backslash, as its users type them.
std::string folderOfPath(const std::string& path) { return file_io_parts::splitPath(path).folder; }

std::string pathRelativeTo(const std::string& folder, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // Both paths are made absolute, since a relative and an absolute one have no relative path
    // between them. Folder "out" and path "art/hero.png" give "../art/hero.png".
    const fs::path base = fs::absolute(pathOfUtf8(folder.empty() ? "." : folder), failed).lexically_normal();
    const fs::path target = fs::absolute(pathOfUtf8(path), failed).lexically_normal();
    if (failed) return path;
    const fs::path relative = target.lexically_relative(base);
    // The result is empty when the roots differ, as with two Windows drives; the path then stays
    // as given.
    return relative.empty() ? path : genericUtf8OfPath(relative);
}

bool expandNamePattern(const std::string& pattern, long number, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            name += pattern[i];
            continue;
        }
        const std::size_t close = pattern.find('}', i);
        if (close == std::string::npos) return false;
        const std::string field = pattern.substr(i + 1, close - i - 1);
        std::string digits = std::to_string(number);
        // For "{n:03}" the field is "n:03" and the width text "3"; the size check makes sure that
        // at least one digit follows the 0.
        if (field.rfind("n:0", 0) == 0 && field.size() > 3) {
            const std::string widthText = field.substr(3);
            // At most two digits, so stoul cannot throw and a number is padded to 99 characters at
            // most.
            if (widthText.find_first_not_of("0123456789") != std::string::npos || widthText.size() > 2) return false;
            const std::size_t width = std::stoul(widthText);
            // With width 3, 7 becomes "007", while 1234 is not cut.
            if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        } else if (field != "n") {
            return false;
        }
        name += digits;
        // The loop's own step then moves past the closing brace.
        i = close;
    }
    return true;
}
