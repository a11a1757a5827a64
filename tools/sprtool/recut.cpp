// sprtool recut: every sprite of the editor's cut list cut again from its
// picture as the picture is now, byte for byte what the editor's F5 writes
// for its box, form and pixel layout; only the files whose bytes change
// are written, and all of them land together or none does.
#include <map>

#include "formats/cut_list.h"
#include "formats/file_io.h"
#include "formats/staged_files.h"
#include "sprtool/atlas.h"
#include "sprtool/commands.h"
#include "sprtool/output_plan.h"
#include "sprtool/picture_reading.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

namespace {

constexpr const char* kName = "recut";
constexpr const char* kDescription =
    "Cuts every sprite the editor recorded in CUTLIST (the cutlist.json F5 keeps\n"
    "beside the sprites) again from its picture as the picture is now: the bytes\n"
    "F5 writes for the recorded box, form and pixel layout, as sprtool cut does.\n"
    "Names each sprite file whose bytes change and writes those only, all of them\n"
    "together or none (a run that fails leaves the folder as it was). A box that\n"
    "no longer lies inside its picture stops the run before anything is written;\n"
    "each such box and each picture that cannot be read is named.\n"
    "  --check   write nothing; name the sprites that are out of date and exit\n"
    "            with 1 when there is any (0 when all are), for a build to run\n";

struct RecutOptions {
    std::string cutList;
    bool check = false;
};

std::string readRecutOptions(const ParsedArgs& args, RecutOptions& options) {
    if (args.positional.size() != 1) return "recut takes one cut list";
    options.cutList = args.positional[0];
    if (options.cutList.empty() || options.cutList == "-") return "CUTLIST is the name of a file";
    options.check = args.has("--check");
    return "";
}

// One sprite to be made: its record, where it goes, and its new bytes.
struct Recut {
    const CutRecord* record = nullptr;
    std::string target;
    std::vector<uint8_t> bytes;
    bool changed = false;
};

std::string boxText(const CutRecord& r) {
    return r.picture + "  x " + std::to_string(r.x) + "  y " + std::to_string(r.y) + "  " + std::to_string(r.width) +
           " x " + std::to_string(r.height);
}

// Cuts the records of one picture read in one layout. An exit code; every
// box the picture no longer holds is named, so that one run shows all the
// artist has to cut again.
int cutFromPicture(const std::string& path, PixelFormat layout, std::vector<Recut*>& recuts, std::ostream& err) {
    PictureOptions options;
    options.format = layout;
    Picture picture;
    if (!readPicture(path, options, picture, err)) return kExitFileError;
    int code = kExitOk;
    for (Recut* recut : recuts) {
        const CutRecord& r = *recut->record;
        if (long{r.x} + r.width > picture.width || long{r.y} + r.height > picture.height) {
            code = fileError(err, path,
                             spriteFileOf(r.spriteNumber) + "'s box " + std::to_string(r.width) + " x " +
                                 std::to_string(r.height) + " at (" + std::to_string(r.x) + ", " + std::to_string(r.y) +
                                 ") no longer lies inside the " + std::to_string(picture.width) + " x " +
                                 std::to_string(picture.height) +
                                 " picture; nothing was written (cut it again with the editor)");
            continue;
        }
        if (code != kExitOk) continue;  // nothing will be written: the cuts are not needed
        const std::vector<Pixel16> box = cutBox(picture, r.x, r.y, r.width, r.height);
        recut->bytes =
            encodeSprite(r.form, box.data(), static_cast<int16_t>(r.width), static_cast<int16_t>(r.height), r.layout);
    }
    return code;
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    RecutOptions options;
    if (const std::string problem = readRecutOptions(args, options); !problem.empty())
        return usageError(err, problem, kName);
    std::vector<uint8_t> text;
    if (!readFile(options.cutList, text, err, kMaxCutListBytes)) return kExitFileError;
    CutList list;
    std::string error;
    if (!parseCutList(text.data(), text.size(), list, error)) return fileError(err, options.cutList, error);

    // Every file named and checked before a picture is read: no sprite
    // over the list, a picture or another sprite.
    const std::string folder = folderOfPath(options.cutList);
    const FolderListing listing = listFolder(folder);
    std::vector<Recut> recuts(list.records.size());
    RunFiles files;
    files.inputs.push_back(options.cutList);
    std::map<std::pair<std::string, PixelFormat>, std::vector<Recut*>> byPicture;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        const CutRecord& r = list.records[i];
        recuts[i].record = &r;
        recuts[i].target = inFolder(folder, resolveInListing(listing, spriteFileOf(r.spriteNumber)));
        files.outputs.push_back(recuts[i].target);
        const std::string picture = inFolder(folder, resolveInListing(listing, r.picture));
        files.inputs.push_back(picture);
        byPicture[{picture, r.layout}].push_back(&recuts[i]);
    }
    if (refuseClashes(files, err)) return kExitFileError;
    // Every picture is tried, so that each problem is named in one run.
    int cutCode = kExitOk;
    for (auto& [picture, group] : byPicture)
        if (const int code = cutFromPicture(picture.first, picture.second, group, err); code != kExitOk) cutCode = code;
    if (cutCode != kExitOk) return cutCode;

    std::size_t changed = 0;
    for (Recut& recut : recuts) {
        std::vector<uint8_t> now;
        std::string ignored;
        recut.changed =
            readWholeFile(recut.target, kMaxFileBytes, now, ignored) != ReadResult::Ok || now != recut.bytes;
        changed += recut.changed ? 1 : 0;
    }
    if (options.check) {
        for (const Recut& recut : recuts)
            if (recut.changed) out << shownPath(recut.target) << "  out of date  (" << boxText(*recut.record) << ")\n";
        out << changed << " of " << recuts.size() << " sprites out of date\n";
        return changed == 0 ? kExitOk : kExitFileError;
    }
    removeStaleTemporariesOnce(folder);
    StagedFiles staged;
    StagedFailure failure;
    for (std::size_t i = 0; i < recuts.size(); ++i)
        if (recuts[i].changed && !staged.stage(i, recuts[i].target, recuts[i].bytes.data(), recuts[i].bytes.size(),
                                               StagedLanding::Replace, failure))
            return fileError(err, failure.target, failure.reason + "; nothing was written");
    if (!staged.commit(failure)) return fileError(err, failure.target, failure.reason + "; nothing was written");
    for (const Recut& recut : recuts)
        if (recut.changed) out << shownPath(recut.target) << "  cut again  (" << boxText(*recut.record) << ")\n";
    out << changed << " of " << recuts.size() << " sprites changed\n";
    return kExitOk;
}

}  // namespace

const Command kRecutCommand = {kName,
                               "CUTLIST",
                               "recut CUTLIST [--check]   the sprites of the editor's cut list cut again from their "
                               "pictures",
                               kDescription,
                               {{"--check", nullptr}},
                               run};
