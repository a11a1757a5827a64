/*
 * Turns a list of cut sprite records into JSON text and back, and edits that list in memory.
 * listJson is the one description of the output: cutListText prints it, and parseCutList rebuilds
 * it from the records it has read and compares it with the file. FrameReader therefore checks the
 * values it takes from a frame and leaves the rest to that comparison. Animations are not stored;
 * cutListTags derives them from the names each time. putRecord searches by sprite number, so it
 * relies on the order that parseCutList sets up and that putRecord and removeRecord keep.
 */
#include "formats/cut_list.h"

#include <algorithm>
#include <map>

#include "formats/json_text.h"
#include "formats/limits.h"

namespace {

constexpr const char* kApp = "sprcut cut list";
// A box lies within the largest picture the editor reads; it is what F5
// can capture: at most a screen's worth of pixels.
constexpr long kLargestSide = kLargestPictureSide;
// A pivot may lie outside its box, on either side, so the limit applies to negative values too.
constexpr long kPivotReach = 32767;

// Setting bit 0x20 folds the case of ASCII letters, but also makes a few other bytes equal (0x0E
// and '.'); both callers limit the characters of the text themselves.
bool endsWithIgnoringCase(const std::string& text, const char* tail) {
    const std::string end(tail);
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return (a | 0x20) == (b | 0x20); });
}

// "N.SPR" for N from 0 to 100, as the editor names them; -1 otherwise.
int spriteNumberOfFile(const std::string& file) {
    const std::size_t dot = file.find('.');
    // A missing dot gives npos, which is above 3, so the function returns before substr could
    // throw on it. The ending must be in capitals.
    if (dot == 0 || dot > 3 || file.substr(dot) != ".SPR") return -1;
    // One number has one spelling: "0.SPR" passes and "07.SPR" does not.
    if (file[0] == '0' && dot > 1) return -1;
    int number = 0;
    for (std::size_t i = 0; i < dot; ++i) {
        if (file[i] < '0' || file[i] > '9') return -1;
        number = number * 10 + (file[i] - '0');
    }
    // At most three digits get here, so the number is at most 999 and cannot overflow; 101 to 999
    // are refused now.
    return number <= kLastSpriteNumber ? number : -1;
}

// A picture in the list's own folder: a plain name of printable ASCII
// ending in .pcx, so that no record reaches another folder.
bool plainPictureName(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.' || !endsWithIgnoringCase(name, ".pcx")) return false;
    // Bytes of 0x80 and above fail whether char is signed (they are negative) or unsigned (they
    // are not below 0x7F).
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != '/' && c != '\\' && c != ':'; });
}

// Returns "" for a good name, else the reason as text that callers put into their own message. It
// looks at the name alone; nameProblem adds the comparison with the other records.
std::string nameSyntaxProblem(const std::string& name) {
    if (name.empty() || name.size() > static_cast<std::size_t>(kMaxSpriteNameBytes))
        return "a name has from 1 to " + std::to_string(kMaxSpriteNameBytes) + " characters";
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            return "a name holds only letters, digits, '_', '-' and '.'";
    // An unnamed record uses its sprite file as its frame key, so a name such as "5.SPR" could
    // collide with the key of sprite 5.
    if (endsWithIgnoringCase(name, ".SPR")) return "a name may not end in .SPR, as sprite files do";
    return "";
}

JsonValue point(double x, double y) {
    JsonValue p = JsonValue::object();
    p.add("x", JsonValue::real(x));
    p.add("y", JsonValue::real(y));
    return p;
}

JsonValue rectangle(int x, int y, int width, int height) {
    JsonValue r = JsonValue::object();
    r.add("x", JsonValue::whole(x));
    r.add("y", JsonValue::whole(y));
    r.add("w", JsonValue::whole(width));
    r.add("h", JsonValue::whole(height));
    return r;
}

// Width and height must not be 0 when there is a pivot, as both are divisors here; FrameReader
// accepts no box side below 1.
JsonValue frameJson(const CutRecord& r) {
    JsonValue frame = JsonValue::object();
    frame.add("frame", rectangle(r.x, r.y, r.width, r.height));
    frame.add("rotated", JsonValue::boolValue(false));
    frame.add("trimmed", JsonValue::boolValue(false));
    frame.add("spriteSourceSize", rectangle(0, 0, r.width, r.height));
    JsonValue size = JsonValue::object();
    size.add("w", JsonValue::whole(r.width));
    size.add("h", JsonValue::whole(r.height));
    frame.add("sourceSize", std::move(size));
    if (r.hasPivot) {
        // As engines read it: a share of the frame, the pivot pixel's
        // top-left corner, so that a sprite drawn at a point puts that
        // pixel on it. Phaser reads `pivot`, PixiJS `anchor`.
        const double x = static_cast<double>(r.pivotX) / r.width, y = static_cast<double>(r.pivotY) / r.height;
        // Pivot pixel (8, 30) in a 16 x 32 box gives 0.5 and 0.9375. A pivot outside the box gives
        // a share below 0 or one of 1 and more.
        frame.add("pivot", point(x, y));
        frame.add("anchor", point(x, y));
    }
    JsonValue own = JsonValue::object();
    own.add("sprite", JsonValue::string(spriteFileOf(r.spriteNumber)));
    own.add("picture", JsonValue::string(r.picture));
    own.add("form", JsonValue::string(r.form == SpriteForm::Run ? "run" : "raw"));
    own.add("pixels", JsonValue::string(pixelFormatName(r.layout)));
    if (r.hasPivot) {
        // The pivot in whole pixels is the one FrameReader reads back; the shares above are
        // computed again from it.
        JsonValue pivot = JsonValue::object();
        pivot.add("x", JsonValue::whole(r.pivotX));
        pivot.add("y", JsonValue::whole(r.pivotY));
        own.add("pivot", std::move(pivot));
    }
    frame.add("sprcut", std::move(own));
    return frame;
}

JsonValue listJson(const CutList& list) {
    JsonValue document = JsonValue::object();
    // The reference that add returns is finished with before the document gets its next member,
    // and the same holds for animations below.
    JsonValue& frames = document.add("frames", JsonValue::object());
    for (const CutRecord& r : list.records) frames.add(frameNameOf(r), frameJson(r));
    const std::vector<CutTag> tags = cutListTags(list);
    // Without a numbered name the document has no animations member at all, rather than an empty
    // one.
    if (!tags.empty()) {
        JsonValue& animations = document.add("animations", JsonValue::object());
        for (const CutTag& tag : tags) {
            JsonValue& names = animations.add(tag.name, JsonValue::array());
            for (const std::size_t i : tag.records)
                names.items.push_back(JsonValue::string(frameNameOf(list.records[i])));
        }
    }
    JsonValue& meta = document.add("meta", JsonValue::object());
    meta.add("app", JsonValue::string(kApp));
    meta.add("version", JsonValue::string("1"));
    meta.add("image", JsonValue::string(list.records.empty() ? "" : list.records.front().picture));
    meta.add("scale", JsonValue::string("1"));
    return document;
}

// Reads the parts of one frame that the writer takes from the user; the
// rest is checked against what it writes.
class FrameReader {
public:
    // Keeps references to the key, the entry and the error text, so all three must outlive the
    // reader; parseCutList uses it as a temporary within one statement.
    FrameReader(const std::string& key, const JsonValue& entry, std::string& error)
        : key_(key),
          entry_(entry),
          error_(error),
          where_("line " + std::to_string(entry.line) + ": frame " + quotedText(key)) {}

    // Fills r step by step and stops at the first problem, so after false r may be half filled and
    // must be dropped.
    bool read(CutRecord& r) {
        if (entry_.kind != JsonValue::Kind::Object) return fail(" is not an object");
        const JsonValue* own = entry_.find("sprcut");
        if (own == nullptr || own->kind != JsonValue::Kind::Object)
            return fail(" has no \"sprcut\" member with its sprite file and picture");
        std::string sprite, form, pixels;
        if (!text(*own, "sprite", sprite) || !text(*own, "picture", r.picture) || !text(*own, "form", form) ||
            !text(*own, "pixels", pixels))
            return false;
        r.spriteNumber = spriteNumberOfFile(sprite);
        if (r.spriteNumber < 0)
            return fail(": sprcut.sprite " + quotedText(sprite) + " is not one of 0.SPR to 100.SPR");
        if (!plainPictureName(r.picture))
            return fail(": sprcut.picture " + quotedText(r.picture) + " is not a .pcx file of the list's own folder");
        if (form != "raw" && form != "run") return fail(": sprcut.form must be \"raw\" or \"run\"");
        r.form = form == "run" ? SpriteForm::Run : SpriteForm::Raw;
        // frameJson writes this text through pixelFormatName, so the spellings accepted here have
        // to match what that function gives.
        if (pixels != "Rgb565" && pixels != "Rgb555") return fail(": sprcut.pixels must be \"Rgb565\" or \"Rgb555\"");
        r.layout = pixels == "Rgb565" ? PixelFormat::Rgb565 : PixelFormat::Rgb555;
        const JsonValue* box = entry_.find("frame");
        if (box == nullptr || box->kind != JsonValue::Kind::Object) return fail(" has no frame rectangle");
        if (!whole(*box, "frame", "x", 0, kLargestSide - 1, r.x) ||
            !whole(*box, "frame", "y", 0, kLargestSide - 1, r.y) ||
            !whole(*box, "frame", "w", 1, kLargestSide, r.width) ||
            !whole(*box, "frame", "h", 1, kLargestSide, r.height))
            return false;
        // Each value alone may be in range while the sum is not: x at its highest leaves room for
        // a width of 1.
        if (r.x + r.width > kLargestSide || r.y + r.height > kLargestSide)
            return fail(": the box reaches past " + std::to_string(kLargestSide) +
                        ", the largest picture the editor reads");
        // The side limits do not hold the area down to what a sprite can store, so the product is
        // tested as well.
        if (static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height) > kImageCapacity)
            return fail(": the box is larger than the 640 x 480 pixels a sprite of the editor holds");
        // The pivot is optional: without the member hasPivot stays false, but a pivot that is
        // there needs both x and y.
        if (const JsonValue* pivot = own->find("pivot")) {
            if (pivot->kind != JsonValue::Kind::Object) return fail(": sprcut.pivot is not an object");
            r.hasPivot = true;
            if (!whole(*pivot, "sprcut.pivot", "x", -kPivotReach, kPivotReach, r.pivotX) ||
                !whole(*pivot, "sprcut.pivot", "y", -kPivotReach, kPivotReach, r.pivotY))
                return false;
        }
        // A key equal to the frame's own sprite file means no name, and r.name stays empty. This
        // comes before the syntax check, which refuses names ending in .SPR; the key "7.SPR" on
        // the frame of 12.SPR is refused there.
        if (key_ == sprite) return true;
        if (const std::string problem = nameSyntaxProblem(key_); !problem.empty())
            return fail(" is named neither after its sprite file " + sprite + " nor by a name: " + problem);
        r.name = key_;
        return true;
    }

private:
    bool fail(const std::string& what) {
        error_ = where_ + what;
        return false;
    }
    bool text(const JsonValue& object, const char* key, std::string& out) {
        const JsonValue* value = object.find(key);
        if (value == nullptr || value->kind != JsonValue::Kind::String)
            return fail(": sprcut." + std::string(key) + " is missing or not a string");
        out = value->text;
        return true;
    }
    // The group serves the message alone. The range is checked before the cast, so the number is
    // known to be whole and within low and high when it becomes an int.
    bool whole(const JsonValue& object, const char* group, const char* key, long low, long high, int& out) {
        const JsonValue* value = object.find(key);
        if (value == nullptr || !value->isWholeIn(low, high))
            return fail(": " + std::string(group) + "." + key + " must be a whole number from " + std::to_string(low) +
                        " to " + std::to_string(high));
        out = static_cast<int>(value->number);
        return true;
    }

    const std::string& key_;
    const JsonValue& entry_;
    std::string& error_;
    std::string where_;
};

}  // namespace

// The inverse of spriteNumberOfFile for 0 to 100: 7 gives "7.SPR".
std::string spriteFileOf(int spriteNumber) { return std::to_string(spriteNumber) + ".SPR"; }

std::string frameNameOf(const CutRecord& record) {
    return record.name.empty() ? spriteFileOf(record.spriteNumber) : record.name;
}

// On failure `error` says why and `list` keeps its old contents, because the records are gathered
// in a list of their own first.
bool parseCutList(const uint8_t* data, std::size_t size, CutList& list, std::string& error) {
    JsonValue document;
    if (!parseJson(data, size, document, error)) return false;
    const JsonValue* meta = document.find("meta");
    const JsonValue* app = meta != nullptr ? meta->find("app") : nullptr;
    if (document.kind != JsonValue::Kind::Object || app == nullptr || app->kind != JsonValue::Kind::String ||
        app->text != kApp) {
        error = "not a cut list of sprcut (its meta.app is not \"" + std::string(kApp) + "\")";
        return false;
    }
    const JsonValue* frames = document.find("frames");
    if (frames == nullptr || frames->kind != JsonValue::Kind::Object) {
        error = "it has no frames object";
        return false;
    }
    CutList read;
    // Indexed by sprite number, which FrameReader has already limited to 0 to 100.
    bool seen[kLastSpriteNumber + 1] = {};
    for (const auto& [key, entry] : frames->members) {
        CutRecord record;
        if (!FrameReader(key, entry, error).read(record)) return false;
        // Two different keys can still claim one sprite file, such as "7.SPR" and "walk_1" both
        // with 7.SPR in sprcut.sprite.
        if (seen[record.spriteNumber]) {
            error = "line " + std::to_string(entry.line) + ": " + spriteFileOf(record.spriteNumber) +
                    " has two records; one sprite file has one";
            return false;
        }
        seen[record.spriteNumber] = true;
        read.records.push_back(std::move(record));
    }
    // The order must stand before listJson runs, which takes meta.image from the first record, and
    // putRecord's binary search depends on it later.
    std::sort(read.records.begin(), read.records.end(),
              [](const CutRecord& a, const CutRecord& b) { return a.spriteNumber < b.spriteNumber; });
    // What the user may write is read; all else must be as it is written.
    if (const std::string difference = firstJsonDifference(document, listJson(read)); !difference.empty()) {
        error = difference +
                " (sprcut writes the rest of the file from the names, boxes, pictures, forms and sprcut.pivot)";
        return false;
    }
    // Reached when every check has passed, so the caller's list changes in one step.
    list = std::move(read);
    return true;
}

std::string cutListText(const CutList& list) { return jsonText(listJson(list)); }

std::vector<CutTag> cutListTags(const CutList& list) {
    // STEM_N: the stem, and N of up to nine digits.
    std::map<std::string, std::vector<std::pair<long, std::size_t>>> byStem;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        // An unnamed record has an empty name, finds no underscore and is passed over.
        const std::string& name = list.records[i].name;
        const std::size_t underscore = name.rfind('_');
        // The last underscore splits the name: "walk_left_2" has the stem "walk_left" and the
        // number 2. Requiring one to nine digits keeps std::stol from throwing, as 999999999 fits
        // even a 32-bit long.
        if (underscore == std::string::npos || underscore == 0 || underscore + 1 == name.size() ||
            name.size() - underscore - 1 > 9 ||
            name.find_first_not_of("0123456789", underscore + 1) != std::string::npos)
            continue;
        byStem[name.substr(0, underscore)].emplace_back(std::stol(name.substr(underscore + 1)), i);
    }
    std::vector<CutTag> tags;
    // The map yields the stems in sorted order, so the same names give the same sequence of
    // animations. A single numbered frame is enough for one.
    for (auto& [stem, frames] : byStem) {
        // "walk_2" and "walk_02" both count as 2; the stable sort leaves such ties in the order of
        // the list.
        std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        CutTag tag{stem, {}};
        for (const auto& frame : frames) tag.records.push_back(frame.second);
        tags.push_back(std::move(tag));
    }
    return tags;
}

// The pointer leads into list.records, so adding or removing a record can leave it dangling.
const CutRecord* findRecord(const CutList& list, int spriteNumber) {
    for (const CutRecord& r : list.records)
        if (r.spriteNumber == spriteNumber) return &r;
    return nullptr;
}

// With records 3, 7 and 12, putting 7 overwrites the second one and putting 9 inserts before 12.
// The name is not checked here; nameProblem does that.
void putRecord(CutList& list, const CutRecord& record) {
    auto at = std::lower_bound(list.records.begin(), list.records.end(), record.spriteNumber,
                               [](const CutRecord& r, int number) { return r.spriteNumber < number; });
    if (at != list.records.end() && at->spriteNumber == record.spriteNumber)
        *at = record;
    else
        list.records.insert(at, record);
}

// A number without a record changes nothing, and the others keep their order.
void removeRecord(CutList& list, int spriteNumber) {
    std::erase_if(list.records, [&](const CutRecord& r) { return r.spriteNumber == spriteNumber; });
}

// The sprite's own record is skipped, so keeping its present name is no conflict. Names are
// compared with case: "Walk_1" and "walk_1" may both be used.
std::string nameProblem(const CutList& list, int spriteNumber, const std::string& name) {
    if (std::string problem = nameSyntaxProblem(name); !problem.empty()) return problem;
    for (const CutRecord& r : list.records)
        if (r.spriteNumber != spriteNumber && r.name == name)
            return name + " already names " + spriteFileOf(r.spriteNumber);
    return "";
}
