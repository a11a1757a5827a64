#include "sprtool/atlas_reader.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

using Json = nlohmann::json;

// How deep an atlas's values may nest: an atlas needs four levels; far
// deeper ones are refused before they are parsed, since printing or
// walking them would recurse once a level.
constexpr int kDeepestNesting = 32;

// True when no value of the JSON text nests deeper than `most`, counted
// over brackets outside strings.
bool nestsWithin(const std::vector<uint8_t>& text, int most) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const uint8_t c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > most) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

// A value as a message shows it: a number or a short string as it stands,
// anything else by its kind.
std::string shortText(const Json& value) {
    if (value.is_number() || value.is_boolean() || value.is_null()) return value.dump();
    if (value.is_string() && value.get_ref<const std::string&>().size() <= 64) return value.dump();
    return std::string("a ") + value.type_name();
}

// The document with only what an atlas holds: the top object's frames,
// meta and animations, every other member skipped as it is read, so that
// however large it is it takes no memory (a parsed value takes many times
// its text). Built here rather than by nlohmann's filtering parser, which
// looks through an object's members again after each member it ends: 10^5
// frames took minutes.
class AtlasParts : public nlohmann::json_sax<Json> {
public:
    Json document;

    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t&) override { return false; }  // JSON text holds none
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override {
        if (skipping_ > 0) return true;
        if (open_.size() == 1 && key != "frames" && key != "meta" && key != "animations")
            skipNext_ = true;
        else
            key_ = std::move(key);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    template <typename Value>
    bool value(Value&& v) {
        if (skipping_ == 0 && !skipNext_) place() = Json(std::forward<Value>(v));
        skipNext_ = false;
        return true;
    }
    bool open(Json empty) {
        if (skipping_ > 0 || skipNext_) {
            ++skipping_, skipNext_ = false;
            return true;
        }
        Json& made = place();
        made = std::move(empty);
        open_.push_back(&made);
        return true;
    }
    bool close() {
        if (skipping_ > 0)
            --skipping_;
        else
            open_.pop_back();
        return true;
    }
    // Where the next value goes. Only the open values are held by address:
    // an object's members never move, and an array grows only at its end,
    // past every value still open.
    Json& place() {
        if (open_.empty()) return document;
        Json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(nullptr);
            return parent.back();
        }
        return parent[key_];  // of a key given twice the last value stands
    }

    std::vector<Json*> open_;
    std::string key_;
    int skipping_ = 0;
    bool skipNext_ = false;
};

// The keys of the document's "frames" and "animations" objects in the
// order of the file (an Aseprite atlas's frameTags count its frames in
// that order, hash layout included), the first of a repeated key kept.
// nlohmann's own objects either sort their keys or find each one by
// reading all before it, which makes 100,000 frames cost 10^10 steps.
class KeyOrder : public nlohmann::json_sax<Json> {
public:
    std::vector<std::string> frames, animations;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(true); }
    bool start_array(std::size_t) override { return enter(false); }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool key(string_t& key) override {
        if (depth_ == 1) {
            // Of a key given twice the last value stands, as the parser keeps it.
            top_ = key;
            if (key == "frames") frames.clear(), seenFrames_.clear();
            if (key == "animations") animations.clear(), seenAnimations_.clear();
        }
        if (depth_ == 2 && inObject_) {
            if (top_ == "frames" && seenFrames_.insert(key).second) frames.push_back(key);
            if (top_ == "animations" && seenAnimations_.insert(key).second) animations.push_back(key);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool enter(bool object) {
        ++depth_;
        if (depth_ == 2) inObject_ = object;
        return true;
    }
    bool leave() {
        --depth_;
        return true;
    }
    std::size_t depth_ = 0;
    bool inObject_ = false;
    std::string top_;
    std::unordered_set<std::string> seenFrames_, seenAnimations_;
};

// Where an error lies, for its message: `frame "hero_3"`.
std::string frameWhere(const std::string& name) { return "frame \"" + name + "\""; }

// object[key] as a whole number from low to high, or `absent` when the
// key is missing and a value for that is given.
bool readWhole(const Json& object, const char* group, const char* key, long low, long high, std::optional<long> absent,
               int& value, const std::string& where, std::string& error) {
    const auto found = object.find(key);
    if (found == object.end()) {
        if (!absent) {
            error = where + " has no " + group + "." + key;
            return false;
        }
        value = static_cast<int>(*absent);
        return true;
    }
    const Json& number = *found;
    bool inRange = false;
    long whole = 0;
    if (number.is_number_unsigned()) {
        const uint64_t u = number.get<uint64_t>();
        inRange = u <= static_cast<uint64_t>(high) && static_cast<long>(u) >= low;
        whole = inRange ? static_cast<long>(u) : 0;
    } else if (number.is_number_integer()) {
        const int64_t s = number.get<int64_t>();
        inRange = s >= low && s <= high;
        whole = inRange ? static_cast<long>(s) : 0;
    }
    if (!inRange) {
        error = where + ": " + group + "." + key + " is " + shortText(number) + "; it must be a whole number from " +
                std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    value = static_cast<int>(whole);
    return true;
}

// An object member that must be an object when it is there.
const Json* member(const Json& object, const char* key, const std::string& where, bool& bad, std::string& error) {
    const auto found = object.find(key);
    if (found == object.end()) return nullptr;
    if (!found->is_object()) {
        error = where + ": " + key + " is not an object";
        bad = true;
        return nullptr;
    }
    return &*found;
}

// The pivot engines read, a share of the untrimmed frame: PixiJS's
// `anchor`, else Phaser's `pivot`; far beyond the frame is refused.
bool readPivot(const Json& entry, const std::string& where, AtlasFrame& frame, std::string& error) {
    for (const char* key : {"anchor", "pivot"}) {
        bool bad = false;
        const Json* point = member(entry, key, where, bad, error);
        if (bad) return false;
        if (point == nullptr) continue;
        const auto x = point->find("x"), y = point->find("y");
        const auto share = [](const Json& v) { return v.is_number() && std::abs(v.get<double>()) <= 1000; };
        if (x == point->end() || y == point->end() || !share(*x) || !share(*y)) {
            error = where + ": " + key + " must have numbers x and y from -1000 to 1000";
            return false;
        }
        frame.hasPivot = true, frame.pivotX = x->get<double>(), frame.pivotY = y->get<double>();
        return true;
    }
    return true;
}

bool readFrame(const std::string& name, const Json& entry, AtlasFrame& frame, std::string& error) {
    const std::string where = frameWhere(name);
    if (!entry.is_object()) {
        error = where + " is not an object";
        return false;
    }
    frame.name = name;
    bool bad = false;
    const Json* rect = member(entry, "frame", where, bad, error);
    if (bad) return false;
    if (rect == nullptr) {
        error = where + " has no frame rectangle";
        return false;
    }
    if (!readWhole(*rect, "frame", "x", 0, kMaxAtlasSide, {}, frame.x, where, error) ||
        !readWhole(*rect, "frame", "y", 0, kMaxAtlasSide, {}, frame.y, where, error) ||
        !readWhole(*rect, "frame", "w", 0, kMaxAtlasSide, {}, frame.width, where, error) ||
        !readWhole(*rect, "frame", "h", 0, kMaxAtlasSide, {}, frame.height, where, error))
        return false;
    if (const auto rotated = entry.find("rotated");
        rotated != entry.end() && !(rotated->is_boolean() && !rotated->get<bool>())) {
        error = where + " is rotated; pack reads frames that are not";
        return false;
    }
    // Where the trimmed rectangle sits in the untrimmed frame, and that
    // frame's size: the rectangle must lie inside it.
    const Json* trim = member(entry, "spriteSourceSize", where, bad, error);
    const Json* source = bad ? nullptr : member(entry, "sourceSize", where, bad, error);
    if (bad) return false;
    int trimWidth = frame.width, trimHeight = frame.height;
    if (trim != nullptr) {
        if (!readWhole(*trim, "spriteSourceSize", "x", 0, kMaxAtlasSide, 0, frame.offsetX, where, error) ||
            !readWhole(*trim, "spriteSourceSize", "y", 0, kMaxAtlasSide, 0, frame.offsetY, where, error) ||
            !readWhole(*trim, "spriteSourceSize", "w", 0, kMaxAtlasSide, frame.width, trimWidth, where, error) ||
            !readWhole(*trim, "spriteSourceSize", "h", 0, kMaxAtlasSide, frame.height, trimHeight, where, error))
            return false;
        if (trimWidth != frame.width || trimHeight != frame.height) {
            error = where + ": spriteSourceSize is " + std::to_string(trimWidth) + " x " + std::to_string(trimHeight) +
                    ", not the frame's " + std::to_string(frame.width) + " x " + std::to_string(frame.height);
            return false;
        }
    }
    // Both sums stay below 2 * kMaxAtlasSide: no int overflows.
    const long rightEdge = long{frame.offsetX} + frame.width, bottomEdge = long{frame.offsetY} + frame.height;
    if (source != nullptr) {
        if (!readWhole(*source, "sourceSize", "w", 0, kMaxAtlasSide, {}, frame.sourceWidth, where, error) ||
            !readWhole(*source, "sourceSize", "h", 0, kMaxAtlasSide, {}, frame.sourceHeight, where, error))
            return false;
    } else {
        if (rightEdge > kMaxAtlasSide || bottomEdge > kMaxAtlasSide) {
            error = where + ": its offset and size reach past " + std::to_string(kMaxAtlasSide);
            return false;
        }
        frame.sourceWidth = static_cast<int>(rightEdge), frame.sourceHeight = static_cast<int>(bottomEdge);
    }
    if (rightEdge > frame.sourceWidth || bottomEdge > frame.sourceHeight) {
        error = where + ": its " + std::to_string(frame.width) + " x " + std::to_string(frame.height) + " at " +
                std::to_string(frame.offsetX) + ", " + std::to_string(frame.offsetY) + " does not lie inside its " +
                std::to_string(frame.sourceWidth) + " x " + std::to_string(frame.sourceHeight) + " source";
        return false;
    }
    return readPivot(entry, where, frame, error);
}

bool readFrames(const Json& frames, const std::vector<std::string>& order, Atlas& atlas, std::string& error) {
    if (frames.is_array()) {
        for (const Json& entry : frames) {
            const auto name = entry.is_object() ? entry.find("filename") : entry.end();
            if (name == entry.end() || !name->is_string()) {
                error = "frame " + std::to_string(atlas.frames.size()) + " has no filename";
                return false;
            }
            atlas.frames.emplace_back();
            if (!readFrame(name->get<std::string>(), entry, atlas.frames.back(), error)) return false;
        }
        return true;
    }
    if (frames.is_object()) {
        atlas.frames.reserve(order.size());
        for (const std::string& name : order) {
            atlas.frames.emplace_back();
            if (!readFrame(name, frames.at(name), atlas.frames.back(), error)) return false;
        }
        return true;
    }
    error = "frames is neither a list nor an object";
    return false;
}

bool readAnimations(const Json& document, const std::vector<std::string>& order, Atlas& atlas, std::string& error) {
    std::unordered_map<std::string, std::size_t> byName;
    byName.reserve(atlas.frames.size());
    for (std::size_t i = 0; i < atlas.frames.size(); ++i)
        if (!byName.emplace(atlas.frames[i].name, i).second) {
            error = "two frames are named \"" + atlas.frames[i].name + "\"";
            return false;
        }
    const auto animations = document.find("animations");
    if (animations == document.end()) return true;
    if (!animations->is_object()) {
        error = "animations is not an object";
        return false;
    }
    for (const std::string& name : order) {
        const Json& list = animations->at(name);
        const std::string where = "animation \"" + name + "\"";
        if (!list.is_array()) {
            error = where + " is not a list of frame names";
            return false;
        }
        AtlasAnimation animation{name, {}};
        animation.frames.reserve(list.size());
        for (const Json& frame : list) {
            auto found = frame.is_string() ? byName.find(frame.get<std::string>()) : byName.end();
            // Frames listed are named by their place in the list, as PixiJS
            // names them, where no frame has that name.
            const bool listed = document.find("frames") != document.end() && document.find("frames")->is_array();
            if (found == byName.end() && listed && frame.is_string()) {
                const std::string& text = frame.get_ref<const std::string&>();
                std::size_t place = 0;
                const auto parsed = std::from_chars(text.data(), text.data() + text.size(), place);
                if (!text.empty() && parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() &&
                    place < atlas.frames.size()) {
                    animation.frames.push_back(place);
                    continue;
                }
            }
            if (found == byName.end()) {
                error = where + " names " + shortText(frame) + ", which is no frame of the atlas";
                return false;
            }
            animation.frames.push_back(found->second);
        }
        atlas.animations.push_back(std::move(animation));
    }
    return true;
}

}  // namespace

bool parseAtlas(const std::vector<uint8_t>& text, Atlas& atlas, std::string& error) {
    atlas = Atlas{};
    if (!nestsWithin(text, kDeepestNesting)) {
        error = "not an atlas: its values nest deeper than " + std::to_string(kDeepestNesting) + " levels";
        return false;
    }
    AtlasParts parts;
    KeyOrder order;
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &parts);
    const Json& document = parts.document;
    if (!parsed || !document.is_object() || !Json::sax_parse(text.begin(), text.end(), &order)) {
        error = "not an atlas: not a JSON object";
        return false;
    }
    const auto meta = document.find("meta");
    const Json* image = nullptr;
    if (meta != document.end() && meta->is_object())
        if (const auto found = meta->find("image"); found != meta->end()) image = &*found;
    if (image == nullptr || !image->is_string() || image->get<std::string>().empty()) {
        error = "not an atlas: no meta.image";
        return false;
    }
    atlas.image = image->get<std::string>();
    // What the image holds; an atlas that does not say keeps RGBA8888, as
    // texture packers' images are.
    if (const auto format = meta->find("format"); format != meta->end() && format->is_string())
        atlas.format = format->get<std::string>();
    const auto frames = document.find("frames");
    if (frames == document.end()) {
        error = "not an atlas: no frames";
        return false;
    }
    return readFrames(*frames, order.frames, atlas, error) && readAnimations(document, order.animations, atlas, error);
}

bool framesFitImage(const Atlas& atlas, long width, long height, std::string& error) {
    long pixels = 0;
    for (const AtlasFrame& f : atlas.frames) {
        // Each term is at most kMaxAtlasSide: the sums cannot overflow.
        if (long{f.x} + f.width > width || long{f.y} + f.height > height) {
            error = frameWhere(f.name) + ": its " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                    " at " + std::to_string(f.x) + ", " + std::to_string(f.y) + " reaches outside the " +
                    std::to_string(width) + " x " + std::to_string(height) + " image";
            return false;
        }
        // Each frame is inside the image, so no term exceeds the image's area.
        pixels += long{f.width} * f.height;
        if (pixels > width * height) {
            error = "its frames take more pixels than the " + std::to_string(width) + " x " + std::to_string(height) +
                    " image holds (a frame named more than once?)";
            return false;
        }
    }
    return true;
}
