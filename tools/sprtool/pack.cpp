// sprtool pack: sprites trimmed and packed into one texture (or more pages),
// with an atlas that keeps each frame's untrimmed size and offset. Every
// input is read and every page laid out before anything is written; the
// pages are then staged and land together, or none does.
#include <algorithm>
#include <map>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "formats/staged_files.h"
#include "sprtool/atlas.h"
#include "sprtool/commands.h"
#include "sprtool/output_plan.h"
#include "sprtool/pack_inputs.h"
#include "sprtool/pack_page_names.h"
#include "sprtool/pack_pages.h"
#include "sprtool/packer.h"
#include "sprtool/reports.h"

namespace {

constexpr const char* kName = "pack";
// The defaults and page limits in this text are written by hand. A change to PackOptions, such as
// its maxSize of 2048, or to the rules of readPackOptions has to be made here too.
constexpr const char* kDescription =
    "Trims each sprite to its visible pixels and packs them into one texture\n"
    "(MaxRects, best short side fit; the same inputs always give the same\n"
    "texture), written as ATLAS.png with an atlas ATLAS.json whose frames keep\n"
    "their untrimmed size and offset. INPUT is a sprite file (its frame named\n"
    "after the file) or an atlas JSON that grid, auto or pack wrote, or another\n"
    "packer (its frames with their names and animations, cut from its image),\n"
    "or the editor's cut list cutlist.json (each frame cut from its own\n"
    "picture, named, with its pivot).\n"
    "The texture shows the artwork's own colours and every level of its alpha\n"
    "wherever an input has them: the frames of an atlas whose image is the\n"
    "picture (meta.format RGBA8888, or none said) and of a cut list. A sprite\n"
    "file, and an atlas of the sprites' look (RGB565, RGBA5551), hold only the\n"
    "16-bit pixels: their frames keep them, the sprite files an atlas names\n"
    "taken where they are, with a line saying so when other frames have more.\n"
    "Each page's meta.format is RGBA8888 when any of its frames has the\n"
    "picture's colours, else RGB565 (RGBA5551 with --555).\n"
    "Frames keep the order of the inputs, and an atlas's frames the order of\n"
    "its file. Each animation keeps its frames in PixiJS's `animations`; one\n"
    "whose frames are a run of consecutive frames, forward or backward, is\n"
    "also an Aseprite tag in meta.frameTags, and any other is left out of the\n"
    "tags, with a line that says so. Two inputs whose frames or animations\n"
    "share a name are refused (grid's --name and --tag-name name them apart).\n"
    "Nothing is written unless all of it can be: no page over an input or\n"
    "over another page, and a run that fails leaves the folders as they were.\n"
    "  -o ATLAS.png   the texture (its pages ATLAS-0.png ... when there are more)\n"
    "  --json ATLAS.json   the atlas of its frames (ATLAS-0.json ... likewise)\n"
    "  --json-layout hash|array   frames keyed by name (hash, the default) or\n"
    "                 listed (array)\n"
    "  --padding N    N transparent pixels between frames (2)\n"
    "  --extrude N    each frame's edge pixels repeated N times around it (0),\n"
    "                 against seams when an engine filters the texture\n"
    "  --max-size N   pages at most N x N (2048); a frame larger than a page\n"
    "                 is refused before its pixels are read; frames that do not\n"
    "                 fit one page go to more pages, ATLAS-0.png, ATLAS-0.json,\n"
    "                 ATLAS-1.png and so on, each animation's frames on one\n"
    "                 page where one takes them (one whose frames land on two\n"
    "                 pages is left out of both, with a line that says so)\n"
    "  --pot          page sides rounded up to powers of two\n"
    "  --atlas-pixels picture|sprites   the artwork's colours where the inputs\n"
    "                 have them (picture, the default), or every frame in the\n"
    "                 sprites' 16-bit look, transparent where they are 0\n"
    "                 (sprites), as the sprite files show them\n"
    "  --key RRGGBB, --black-transparent, --alpha N   which pixels of a frame\n"
    "                 cut from a picture are transparent, as topcx makes them;\n"
    "                 in the picture's colours, where it has alpha of its own,\n"
    "                 every level is kept and --alpha N trims each frame to\n"
    "                 its pixels of alpha N or more (1 without it)\n"
    "  --force        replace pages of more than one that exist with other\n"
    "                 bytes (without it, one with the same bytes stays and\n"
    "                 any other stops the run before it writes), and remove\n"
    "                 the pages an earlier run of these names wrote that this\n"
    "                 run does not (ATLAS-N.json with the ATLAS-N.png it\n"
    "                 names, or ATLAS.json with ATLAS.png), which an engine\n"
    "                 would still load: without it they stop the run. A file\n"
    "                 of those names that is no atlas sprtool wrote naming\n"
    "                 that PNG is never removed; a line names it\n"
    "  --raw, --run, --555   how the sprite files are read (as topng)\n";

// The whole command line of pack, checked. The initial values are what holds when an option is
// absent, since the readers get these fields to fill in.
struct PackOptions {
    std::string png, json;
    // Padding, extrusion, power-of-two sides and pixel format. The layout, the textures and the
    // atlases all take them from here, so that the three agree on where a frame's pixels lie.
    PackStyle style;
    // The largest side of a finished page, extruded edges included, but without the padding after
    // the last frame.
    int maxSize = 2048;
    AtlasLayout layout = AtlasLayout::Hash;
    PackReading reading;
    // Lets existing pages be replaced when there are several, and lets stale pages of an earlier
    // run be removed.
    bool force = false;
};

// Returns the message of the first problem found, or "" with `options` filled in. After a problem
// `options` may be half filled and is not to be used.
std::string readPackOptions(const ParsedArgs& args, PackOptions& options) {
    const std::string* png = args.value("-o");
    const std::string* json = args.value("--json");
    if (png == nullptr || json == nullptr) return "pack needs -o ATLAS.png and --json ATLAS.json";
    // Further names are derived from these two when there are several pages, and both are staged
    // as files, so standard output cannot stand in for either.
    if (png->empty() || *png == "-" || json->empty() || *json == "-") return "-o and --json take names of files";
    options.png = *png, options.json = *json;
    // The braced list runs all five readers, in this order, before the loop looks at a message;
    // the first message in the list wins. The check after it needs both numbers read: --max-size
    // 16 with --extrude 8 leaves 16 - 2 * 8 = 0 pixels and is refused, while --extrude 7 leaves 2.
    for (const std::string& problem :
         {readNumberOption(args, "--padding", 0, 64, options.style.padding),
          readNumberOption(args, "--extrude", 0, 16, options.style.extrude),
          readNumberOption(args, "--max-size", 16, 16384, options.maxSize),
          readSpriteOptions(args, options.reading.sprite), readPictureOptions(args, options.reading.picture)})
        if (!problem.empty()) return problem;
    // A page must hold at least one pixel inside the edges every frame gets.
    if (options.maxSize - 2 * options.style.extrude < 1)
        return "--max-size " + std::to_string(options.maxSize) + " leaves no pixel inside --extrude " +
               std::to_string(options.style.extrude) + " on each side";
    if (const std::string* value = args.value("--json-layout");
        value != nullptr && !parseAtlasLayout(*value, options.layout))
        return "--json-layout takes hash or array";
    if (const std::string* pixels = args.value("--atlas-pixels")) {
        if (*pixels != "picture" && *pixels != "sprites") return "--atlas-pixels takes picture or sprites";
        options.reading.spritesLook = *pixels == "sprites";
    }
    options.style.powerOfTwo = args.has("--pot");
    // The pages are written in the format the sprite files are read in, so one --555 governs both.
    options.style.format = options.reading.sprite.format;
    options.force = args.has("--force");
    return "";
}

// Each output's target, its folder read once however many pages go there.
class Targets {
public:
    // Gives the name to write to: when the folder already holds the file in another case, the name
    // it has there, so that the file is replaced and does not get a twin beside it.
    std::string resolve(const std::string& path) {
        const file_io_parts::SplitPath split = file_io_parts::splitPath(path);
        auto found = listings_.find(split.folder);
        if (found == listings_.end()) {
            // Done before the folder is listed, so that the listing is not taken with leftovers in
            // it that are about to go.
            removeStaleTemporariesOnce(split.folder);
            found = listings_.emplace(split.folder, listFolder(split.folder)).first;
        }
        return split.folder + resolveInListing(found->second, split.base);
    }

private:
    // By folder as spelled in the path. A listing is taken at the first use of its folder and not
    // refreshed, so files that land later do not show in it.
    std::map<std::string, FolderListing> listings_;
};

// Lines for what the pages' atlases cannot hold as given.
void sayWhatTagsLeaveOut(const PackInputs& inputs, const std::vector<long>& animationPages, const PackOptions& options,
                         std::size_t pages, std::ostream& err) {
    for (std::size_t a = 0; a < inputs.animations.size(); ++a) {
        const AtlasAnimation& animation = inputs.animations[a];
        // A negative page marks an animation whose frames are spread over several pages.
        // animationPages runs parallel to inputs.animations.
        if (animationPages[a] < 0) {
            warningAbout(err, options.json)
                << "animation \"" << animation.name
                << "\" has frames on more than one page; it is left out of every page (a larger --max-size keeps "
                   "it)\n";
            continue;
        }
        // Filled in by tagOf but not used here; only whether a tag can be made matters. An
        // animation without frames gets no line.
        AtlasTag tag;
        // Frames keep their order on a page, so a run stays a run.
        if (!animation.frames.empty() && !tagOf(animation, tag))
            warningAbout(err, pageName(options.json, static_cast<std::size_t>(animationPages[a]), pages))
                << "animation \"" << animation.name
                << "\" is no run of consecutive frames: kept in animations, left out of meta.frameTags\n";
    }
}

// A line for the inputs whose frames keep the sprites' 16-bit look beside
// frames in the picture's colours.
void sayWhatOnlySpritesGive(const PackInputs& inputs, std::ostream& err) {
    // Worth a line only when both kinds meet: inputs with nothing but the 16-bit look, and at
    // least one frame in the picture's colours.
    if (inputs.spritesOnly.empty() ||
        std::none_of(inputs.frames.begin(), inputs.frames.end(), [](const PackFrame& f) { return f.pictureLook; }))
        return;
    // Names the first such input and counts the others: with three of them the line reads "... and
    // 2 other inputs hold".
    err << "sprtool: warning: " << shownPath(inputs.spritesOnly.front())
        << (inputs.spritesOnly.size() > 1
                ? " and " + std::to_string(inputs.spritesOnly.size() - 1) + " other inputs hold"
                : std::string(" holds"))
        << " only the sprites' 16-bit look; their frames keep it beside frames in the picture's colours "
           "(--atlas-pixels sprites gives every frame that look)\n";
}

// Goes from options to inputs, layout, checks, staging and commit, in that order. Up to the making
// of folders, a return leaves the disk as it was; after it, the destructors of `folders` and
// `staged` have to undo what was begun.
int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    PackOptions options;
    if (const std::string problem = readPackOptions(args, options); !problem.empty())
        return usageError(err, problem, kName);
    if (args.positional.empty()) return usageError(err, "pack needs at least one input", kName);
    // An output named as an input, or twice, stops the run before a file is read.
    KnownFiles known;
    // The number of pages is not known yet, so this check sees only the two names as given.
    // `known` keeps what it looked up for the full check after the layout.
    if (refuseClashes(RunFiles{args.positional, {options.png, options.json}}, err, &known)) return kExitFileError;

    PackInputs inputs;
    PackLimits limits;
    // What is left of a page side for a frame's own pixels: 2048 with --extrude 2 gives 2044.
    limits.largestSide = options.maxSize - 2 * options.style.extrude;
    // Each input appends to `inputs`, so the order of the arguments becomes the order of the
    // frames. The first input that fails ends the run with its code.
    for (const std::string& input : args.positional)
        if (const int code = readPackInput(input, folderOfPath(options.json), options.reading, limits, inputs, err);
            code != kExitOk)
            return code;

    // Each frame takes its pixels, the extruded edge around them, and the
    // padding to its right and below; the last padding is cut off again.
    const int padding = options.style.padding, extrude = options.style.extrude;
    // One entry for each frame, in the same order; `places` is read by the same index later.
    std::vector<PackSize> sizes;
    sizes.reserve(inputs.frames.size());
    // With padding 2 and extrude 1, a frame of 10 x 6 asks for 14 x 10. A frame with nothing
    // visible has width 0 and asks for no room, though it stays in the list so that the indexes
    // still match.
    for (const PackFrame& f : inputs.frames)
        sizes.push_back(f.width == 0 ? PackSize{}
                                     : PackSize{f.width + 2 * extrude + padding, f.height + 2 * extrude + padding});
    std::vector<PackPlace> places;
    std::vector<PackSize> used;
    // The bound is one padding larger than the page because each frame brings a padding on its
    // right and below, which the last one does not need. At --max-size 2048 and padding 2, a frame
    // 2048 wide asks for 2050 and just fits.
    if (!packMaxRects(sizes, options.maxSize + padding, places, used, animationGroups(inputs),
                      PackPageRule{padding, options.style.powerOfTwo}))
        return fileError(err, options.png, "a frame is larger than --max-size " + std::to_string(options.maxSize));
    const std::vector<PackPage> pages = pagesOf(inputs, places, used, options.style);

    // Every file the run writes, named and checked before any is written.
    RunFiles files;
    // Not just the arguments: the files that the inputs themselves named are in this list too, so
    // an output cannot replace an image an atlas was cut from.
    files.inputs = inputs.files;
    // Page p has its PNG at 2 * p and its JSON at 2 * p + 1. The staging and the report below
    // count on this order.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        files.outputs.push_back(pageName(options.png, p, pages.size()));
        files.outputs.push_back(pageName(options.json, p, pages.size()));
    }
    if (refuseClashes(files, err, &known)) return kExitFileError;
    const StalePages stale = findStalePages(options.png, options.json, pages.size(), inputs.files);
    // Stops before a folder is made or a file staged. The number in the message leaves out the
    // file named at its start, hence size() - 1.
    if (!stale.removed.empty() && !options.force)
        return fileError(
            err, stale.removed.front(),
            "is a page an earlier run of this atlas wrote and this run does not, which an engine would "
            "still load; nothing was written (--force removes it" +
                std::string(stale.removed.size() > 1
                                ? " and the other " + std::to_string(stale.removed.size() - 1) + " files of such pages)"
                                : ")"));
    for (const std::string& file : stale.left)
        err << "sprtool: warning: " << shownPath(file)
            << " has the name of a page of this atlas but is none that this atlas wrote; it was left as it is\n";
    sayWhatOnlySpritesGive(inputs, err);
    // Declared before `staged` on purpose: locals are destroyed in reverse order, so whatever
    // `staged` clears up is gone before this tries to remove the folders, which works only on
    // empty ones.
    MadeFolders folders;
    if (!folders.make(folderOfPath(options.png), err) || !folders.make(folderOfPath(options.json), err))
        return kExitFileError;
    // The :: is needed because the variable being declared already hides the function of the same
    // name.
    const std::vector<long> animationPages = ::animationPages(inputs, places);
    sayWhatTagsLeaveOut(inputs, animationPages, options, pages.size(), err);

    // The named files are replaced as any command's output is; pages of
    // more than one are made on the side.
    const StagedLanding landing =
        pages.size() == 1 || options.force ? StagedLanding::Replace : StagedLanding::KeepIfSame;
    Targets targets;
    StagedFiles staged;
    StagedFailure failure;
    // Running sums for the density line: the trimmed pixels of the frames, and the full area of
    // the pages.
    long spriteArea = 0, textureArea = 0;
    // Every page is encoded and staged in this loop, and none takes its final name before the
    // commit below. A page that fails therefore returns with the earlier pages not yet landed.
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const std::string& pagePng = files.outputs[2 * p];
        const std::string& pageJson = files.outputs[2 * p + 1];
        std::string text, error;
        try {
            // The atlas names its image relative to the folder of the JSON, not to the directory
            // the command runs in. The text is built before the texture, so a name JSON cannot
            // hold is found before that page's pixels are drawn.
            text = atlasJson(pageAtlas(inputs, pages[p], p, places, options.style, animationPages,
                                       pathRelativeTo(folderOfPath(pageJson), pagePng)),
                             options.layout);
        } catch (const std::exception&) {
            return fileError(err, pageJson, "the names it would hold are not valid UTF-8, which JSON needs");
        }
        std::vector<uint8_t> png;
        if (!image_files::encodePng(pageTexture(inputs, pages[p], places, options.style), png, error))
            return fileError(err, pagePng, error);
        // The slot numbers repeat the indexes in files.outputs; the removals below continue after
        // the last of them.
        if (!staged.stage(2 * p, targets.resolve(pagePng), png.data(), png.size(), landing, failure) ||
            !staged.stage(2 * p + 1, targets.resolve(pageJson), reinterpret_cast<const uint8_t*>(text.data()),
                          text.size(), landing, failure))
            return fileError(err, failure.target, failure.reason);
        // Counts a frame's trimmed size only, so padding and extruded edges lower the density.
        for (const std::size_t i : pages[p].frames)
            spriteArea += long{inputs.frames[i].width} * inputs.frames[i].height;
        textureArea += long{pages[p].width} * pages[p].height;
    }
    // Slots start at 2 * pages.size(): with 3 pages the files take 0 to 5 and the first removal
    // takes 6. Removals join the same commit, so old pages do not go unless the new ones come.
    for (std::size_t k = 0; k < stale.removed.size(); ++k)
        if (!staged.stageRemoval(2 * pages.size() + k, targets.resolve(stale.removed[k]), failure))
            return fileError(err, failure.target, failure.reason + "; nothing was written");
    if (!staged.commit(failure)) {
        // A name free when it was checked may have been taken since.
        const std::string reason =
            failure.existed ? "was made by another program while this run wrote; it was left as it is" : failure.reason;
        return fileError(err, failure.target,
                         reason + "; nothing was written" + (failure.existed ? " (--force overwrites)" : ""));
    }
    // Only now, after the commit. Any return before this line leaves the folders to the
    // destructor, which removes those made for this run.
    folders.keep();
    for (std::size_t p = 0; p < pages.size(); ++p)
        out << shownPath(files.outputs[2 * p]) << "  " << pages[p].width << " x " << pages[p].height << "  "
            << pages[p].frames.size() << " frames\n";
    for (const std::string& file : stale.removed) out << shownPath(file) << "  removed: a page of an earlier run\n";
    // Rounded down: frames of 10 x 6 and 4 x 5 on a page of 16 x 10 give 100 * 80 / 160 = 50. The
    // test keeps an empty texture area from being a divisor.
    out << "density " << (textureArea > 0 ? 100 * spriteArea / textureArea : 0)
        << " % (sprite pixels / texture pixels)\n";
    return kExitOk;
}

}  // namespace

// What the command line accepts. An option that readPackOptions asks for with has(), such as
// --pot, has a null value name here; one it asks for with value() says what it takes. The two
// places have to change together.
const Command kPackCommand = {"pack",
                              "INPUT...",
                              "pack INPUT... -o ATLAS.png --json ATLAS.json [options]  sprites packed into a texture",
                              kDescription,
                              {{"-o", "ATLAS.png", true},
                               {"--json", "ATLAS.json", true},
                               {"--padding", "N"},
                               {"--extrude", "N"},
                               {"--max-size", "N"},
                               {"--pot", nullptr},
                               {"--json-layout", "hash|array"},
                               {"--atlas-pixels", "picture|sprites"},
                               {"--key", "RRGGBB"},
                               {"--black-transparent", nullptr},
                               {"--alpha", "N"},
                               {"--force", nullptr},
                               {"--raw", nullptr, false, true},
                               {"--run", nullptr},
                               {"--555", nullptr}},
                              run};
