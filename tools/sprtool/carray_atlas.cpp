/*
 * Turns an atlas's JSON into the list of sprite files, the animations and the frame times that the
 * array tables need. The text is read once; parseAtlas checks it first, and the helpers then parse
 * the same bytes again for fields they need themselves. Animations from the atlas win, and frame
 * tags are tried only when it has none. Durations are gathered by frame name and then laid out
 * along each animation, so they must come after the animations are settled. A step that fails
 * reports its reason and ends the read, and by then `files` may already hold entries.
 */
#include "sprtool/carray_atlas.h"

#include <map>
#include <nlohmann/json.hpp>

#include "sprtool/atlas_reader.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

namespace {

// Each frame's "duration" by the frame's name, in either layout; false
// with the reason for one out of range.
bool frameDurations(const std::vector<uint8_t>& text, std::map<std::string, uint16_t>& durations, std::string& error) {
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    const auto frames = json.find("frames");
    if (json.is_discarded() || frames == json.end()) return true;  // parseAtlas has taken it: cannot happen
    // Returns true for a frame without a duration, since having none is allowed; only a duration
    // that is present and unusable stops the walk.
    const auto take = [&](const std::string& name, const nlohmann::json& frame) {
        const auto duration = frame.is_object() ? frame.find("duration") : frame.end();
        if (!frame.is_object() || duration == frame.end()) return true;
        // The unsigned test turns away -1, 100.5 and "100" alike, and the range test must come
        // before the cast: 65536 would otherwise wrap to 0.
        if (!duration->is_number_unsigned() || duration->get<uint64_t>() > 65535) {
            error = "frame \"" + name + "\": its duration is no whole number of milliseconds from 0 to 65535";
            return false;
        }
        durations[name] = static_cast<uint16_t>(duration->get<uint64_t>());
        return true;
    };
    if (frames->is_object()) {
        for (auto it = frames->begin(); it != frames->end(); ++it)
            if (!take(it.key(), it.value())) return false;
    } else if (frames->is_array()) {
        // Here the name is a field of the frame and not its key. Entries without a string name are
        // passed over, and of two with one name the later duration stays.
        for (const nlohmann::json& frame : *frames) {
            const auto name = frame.is_object() ? frame.find("filename") : frame.end();
            if (name != frame.end() && name->is_string() && !take(name->get<std::string>(), frame)) return false;
        }
    }
    return true;
}

// Aseprite's meta.frameTags as animations, where the atlas gives no
// PixiJS animations: each tag plays frames from .. to (indices in the
// file's order) forward, in reverse or ping-pong. False with the reason.
bool tagAnimations(const std::vector<uint8_t>& text, std::size_t frameCount, std::vector<AtlasAnimation>& animations,
                   std::string& error) {
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded() || !json.contains("meta") || !json["meta"].is_object()) return true;
    const auto tags = json["meta"].find("frameTags");
    if (tags == json["meta"].end()) return true;
    if (!tags->is_array()) {
        error = "meta.frameTags is not a list";
        return false;
    }
    for (const nlohmann::json& tag : *tags) {
        const auto number = [&](const char* key, std::size_t& value) {
            const auto found = tag.is_object() ? tag.find(key) : tag.end();
            // An index equal to frameCount is refused too, which keeps the later
            // read.frames[frame] lookup in range.
            if (found == tag.end() || !found->is_number_unsigned() || found->get<uint64_t>() >= frameCount)
                return false;
            value = std::size_t(found->get<uint64_t>());
            return true;
        };
        std::size_t from = 0, to = 0;
        const auto name = tag.is_object() ? tag.find("name") : tag.end();
        // The tests run left to right, so `name` is not read as a string before it is known to be
        // one, and from > to is compared only once both numbers are set.
        if (name == tag.end() || !name->is_string() || !number("from", from) || !number("to", to) || from > to) {
            error = "a frame tag needs a name and frames from <= to among the atlas's " + std::to_string(frameCount);
            return false;
        }
        const std::string direction = tag.value("direction", std::string("forward"));
        AtlasAnimation animation{name->get<std::string>(), {}};
        if (direction == "forward" || direction == "pingpong") {
            for (std::size_t i = from; i <= to; ++i) animation.frames.push_back(i);
            // The way back leaves out both ends, so that a loop does not show them twice: frames 2
            // to 5 give 2 3 4 5 4 3. Tags of one or two frames add nothing here.
            if (direction == "pingpong")
                for (std::size_t i = to; i > from + 1; --i) animation.frames.push_back(i - 1);
        } else if (direction == "reverse") {
            // Counts one above the frame because the index is unsigned: with from = 0, a test of i
            // >= from would never end.
            for (std::size_t i = to + 1; i > from; --i) animation.frames.push_back(i - 1);
        } else {
            error = "frame tag \"" + animation.name + "\": direction \"" + direction +
                    "\" is none of forward, reverse and pingpong";
            return false;
        }
        animations.push_back(std::move(animation));
    }
    return true;
}

}  // namespace

bool readCArrayAtlas(const std::string& path, CArrayAtlas& atlas, std::ostream& err) {
    std::vector<uint8_t> text;
    if (!readFile(path, text, err, kMaxAtlasJsonBytes)) return false;
    Atlas read;
    std::string error;
    if (!parseAtlas(text, read, error)) {
        fileError(err, path, error);
        return false;
    }
    const std::string folder = folderOfPath(path);
    for (const AtlasFrame& frame : read.frames) {
        if (frame.name.empty() || frame.name.back() == '/') {
            fileError(err, path, "frame \"" + frame.name + "\" names no sprite file");
            return false;
        }
        // One file is added for each frame in the same order, which is what lets an animation's
        // frame numbers index `files`.
        atlas.files.push_back(inFolder(folder, frame.name));
    }
    if (read.animations.empty() && !tagAnimations(text, read.frames.size(), read.animations, error)) {
        fileError(err, path, error);
        return false;
    }
    std::map<std::string, uint16_t> durations;
    if (!frameDurations(text, durations, error)) {
        fileError(err, path, error);
        return false;
    }
    for (const AtlasAnimation& a : read.animations) {
        std::vector<uint16_t> times;
        for (const std::size_t frame : a.frames)
            if (const auto found = durations.find(read.frames[frame].name); found != durations.end())
                times.push_back(found->second);
        // An entry is added for every animation, even an empty one, so that durations[i] belongs
        // to animations[i]. If two of three frames have a time, the list is left empty, as a
        // shorter one would no longer line up with the frames.
        atlas.durations.push_back(times.size() == a.frames.size() ? times : std::vector<uint16_t>());
    }
    atlas.animations = std::move(read.animations);
    return true;
}
