// sprtool carray: sprites as C arrays for 16-bit displays driven by a
// microcontroller, drawn with the sprite_blit.h written beside them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "formats/staged_files.h"
#include "sprtool/atlas.h"
#include "sprtool/c_names.h"
#include "sprtool/carray_atlas.h"
#include "sprtool/carray_package.h"
#include "sprtool/carray_palette.h"
#include "sprtool/carray_words.h"
#include "sprtool/commands.h"
#include "sprtool/options.h"
#include "sprtool/output_plan.h"
#include "sprtool/reports.h"
#include "sprtool/sprite_pixels.h"
#include "sprtool/tool_files.h"

extern const char* const kSpriteBlitHeader;  // the text of embedded/sprite_blit.h

namespace {

constexpr const char* kName = "carray";
constexpr const char* kDescription =
    "Writes each sprite file as a const C array of 16-bit words with a\n"
    "sprite_image descriptor (width, height, form, flags), named after the file\n"
    "(hero.SPR becomes hero), and writes sprite_blit.h beside SPRITES.h: a\n"
    "header-only C99 blitter that draws them into a 16-bit framebuffer or a band\n"
    "of its rows, clipped, transparent pixels left as they were.\n"
    "A descriptor's name is the file's name without folder and ending, each run\n"
    "of other characters than letters and digits made one '_' (none at either\n"
    "end), each character beyond ASCII its code point (uD788); one that would\n"
    "not start a C name, or that C, C++, the standard headers or the blitter\n"
    "claim (int, main, size_t, NULL, free, sprite_blit ...), gets sprite_ before\n"
    "it: 0.SPR gives sprite_0 (one ending in _t, which POSIX keeps, loses that\n"
    "'_': uint16_t.SPR gives sprite_uint16t). Two files that would get one name\n"
    "are refused.\n"
    "The words are NAME_words, or NAME_words_2, _3 ... where that is taken.\n"
    "  --source FILE     definitions in FILE, declarations alone in SPRITES.h;\n"
    "                    otherwise SPRITES.h holds static definitions\n"
    "  --package FOLDER  instead of -o and --source: a library that Arduino,\n"
    "                    PlatformIO, ESP-IDF, Zephyr and CMake take as it is:\n"
    "                    FOLDER/src/NAME.h, NAME.c and sprite_blit.h (NAME the\n"
    "                    folder's name as a C name), library.properties,\n"
    "                    library.json, idf_component.yml, zephyr/module.yml and\n"
    "                    CMakeLists.txt; those five are written where missing\n"
    "                    and kept where they are\n"
    "  --form raw|run|palette   the arrays' form; by default the form each file\n"
    "                    is in. palette: 8-bit indices (4-bit for 15 colours or\n"
    "                    fewer) into the sprite's own colours, in runs (define\n"
    "                    SPRITE_BLIT_PALETTE 1 where sprite_blit.h is included\n"
    "                    first); a sprite of more than 255 colours keeps the 255\n"
    "                    most used, each other colour made the nearest of them\n"
    "  --swap            pixel words byte-swapped, as SPI panels take them; the\n"
    "                    program then defines SPRITE_BLIT_SWAPPED 1 (the header\n"
    "                    does not build otherwise, nor one without --swap with it)\n"
    "  --555             the files' pixels are in the Rgb555 layout, and so are\n"
    "                    the arrays'; Rgb565 otherwise; SPRITE_BLIT_555 1 with it\n"
    "  --atlas FILE      the sprite files of an atlas written by grid, auto or\n"
    "                    pack (each frame's name is its file, from FILE's folder),\n"
    "                    after any given, and a table for each of its animations\n"
    "                    (PixiJS's, or Aseprite's frame tags):\n"
    "                    const sprite_image *const NAME[], and NAME_count (and\n"
    "                    uint16_t NAME_durations[], in ms, where the atlas gives\n"
    "                    every frame a duration, as Aseprite's do)\n"
    "  --section NAME    the arrays go to that linker section (letters, digits,\n"
    "                    '.', '_' and '$', up to 64); define SPRITE_DATA before\n"
    "                    including SPRITES.h to place them otherwise (the\n"
    "                    blitter reads them as plain memory: not from AVR's\n"
    "                    PROGMEM)\n"
    "  --prefix P        P before every name (a letter, then letters, digits\n"
    "                    and '_'), so that the headers of two sheets cut by grid\n"
    "                    (both 0.SPR ...) can be used by one program\n"
    "  --force           replace a sprite_blit.h beside SPRITES.h that differs\n"
    "                    from this one (one with the same bytes stays as it is)\n"
    "  --raw, --run      read the files in that form; without either, each in\n"
    "                    the one form that reads it exactly (as info tells)\n";

constexpr std::size_t kMaxSectionName = 64;
// The most array data one run writes. The largest flash a microcontroller
// reads its constants from is 16 MiB (the external flash an ESP32 maps; an
// STM32H7 has 2 MiB inside): sprites beyond that fit no program, and their
// text (about seven bytes a word) would be gigabytes from a few links to
// one large sprite.
constexpr std::size_t kMostArrayBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxPrefix = 64;

// What the command line asks of carray, every value checked.
struct CArrayOptions {
    std::vector<std::string> sprites;
    std::string header;
    std::optional<std::string> source;
    std::optional<SpriteForm> arrayForm;  // --form; the form each file is in otherwise
    bool palette = false;                 // --form palette
    SpriteOptions read;
    bool swap = false;
    std::optional<std::string> section;
    std::string prefix;
    bool force = false;
    std::optional<std::string> atlas;
    std::optional<std::string> package;  // the library's folder
};

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A name the assembler takes as a section's and nothing more.
bool isSectionName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxSectionName &&
           std::all_of(name.begin(), name.end(), [](char c) { return isAlnum(c) || c == '.' || c == '_' || c == '$'; });
}

bool isPrefix(const std::string& prefix) {
    return !prefix.empty() && prefix.size() <= kMaxPrefix && isCIdentifier(prefix) && prefix[0] != '_' &&
           prefix.find("__") == std::string::npos;
}

std::string readCArrayOptions(const ParsedArgs& args, CArrayOptions& options) {
    if (const std::string problem = readSpriteOptions(args, options.read); !problem.empty()) return problem;
    options.sprites = args.positional;
    const std::string* header = args.value("-o");
    if (const std::string* package = args.value("--package")) {
        if (package->empty() || *package == "-") return "--package takes the name of a folder";
        if (header != nullptr || args.value("--source") != nullptr)
            return "--package writes FOLDER/src/NAME.h and NAME.c itself: give it no -o or --source";
        const std::string name = packageName(*package);
        options.package = *package;
        options.header = inFolder(*package, "src/" + name + ".h");
        options.source = inFolder(*package, "src/" + name + ".c");
    } else {
        if (header == nullptr) return "carray needs -o SPRITES.h or --package FOLDER";
        if (header->empty() || *header == "-") return "-o takes the name of a file";
        options.header = *header;
    }
    if (const std::string* atlas = args.value("--atlas")) {
        if (atlas->empty() || *atlas == "-") return "--atlas takes the name of a file";
        options.atlas = *atlas;
    }
    if (options.sprites.empty() && !options.atlas) return "carray needs at least one sprite file or --atlas";
    if (const std::string* source = options.package ? nullptr : args.value("--source")) {
        if (source->empty() || *source == "-") return "--source takes the name of a file";
        // SPRITES.c includes the header by its path from SPRITES.c's folder.
        if (!isIncludableName(pathRelativeTo(folderOfPath(*source), *header)))
            return "with --source, the header's name goes into an #include: it cannot hold quotes, backslashes, "
                   "control characters, //, /* or ??";
        options.source = *source;
    }
    if (const std::string* form = args.value("--form")) {
        if (*form != "raw" && *form != "run" && *form != "palette") return "--form takes raw, run or palette";
        options.arrayForm = *form == "raw" ? SpriteForm::Raw : SpriteForm::Run;
        options.palette = *form == "palette";
    }
    if (const std::string* section = args.value("--section")) {
        if (!isSectionName(*section))
            return "--section takes a section name: letters, digits, '.', '_' and '$', at most " +
                   std::to_string(kMaxSectionName) + ", as .rodata.sprites";
        options.section = *section;
    }
    if (const std::string* prefix = args.value("--prefix")) {
        if (!isPrefix(*prefix))
            return "--prefix takes the start of a C name: a letter, then letters, digits and single '_', at most " +
                   std::to_string(kMaxPrefix) + ", as hero_";
        options.prefix = *prefix;
    }
    options.swap = args.has("--swap");
    options.force = args.has("--force");
    return "";
}

// The names sprite_blit.h and the header itself define at file scope.
const char* const kOutputNames[] = {"SPRITE_BLIT_H",        "SPRITE_RAW",
                                    "SPRITE_RUN",           "SPRITE_PALETTE",
                                    "SPRITE_BLIT_PALETTE",  "SPRITE_BYTE_",
                                    "sprite_palette_rows_", "sprite_fill_",
                                    "SPRITE_SWAPPED",       "SPRITE_555",
                                    "sprite_image",         "sprite_copy_",
                                    "sprite_copy_opaque_",  "sprite_blit_band",
                                    "sprite_blit",          "SPRITE_BLIT_SWAPPED",
                                    "SPRITE_BLIT_555",      "SPRITE_BLIT_FLAGS_",
                                    "SPRITE_FLIP_X",        "SPRITE_FLIP_Y",
                                    "sprite_blit_mismatch", "sprite_blit_band_flip",
                                    "sprite_blit_flip",     "SPRITE_DATA",
                                    "SPRITE_UNUSED_"};

// A header guard from the prefix and the header's file name: sprites.h
// gives SPRTOOL_SPRITES_H, and with --prefix hero_ SPRTOOL_HERO_SPRITES_H,
// so that the headers of two sheets can be included together.
std::string guardFor(const CArrayOptions& options) {
    std::string part = identifierPart(options.prefix + file_io_parts::splitPath(options.header).base);
    for (char& c : part)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return "SPRTOOL_" + (part.empty() ? std::string("HEADER") : part);
}

std::string stemOf(const std::string& path) {
    std::string base = file_io_parts::splitPath(path).base;
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

struct CSprite {
    std::string file;
    std::string name;       // its descriptor's, which programs use
    std::string wordsName;  // its array of words, which only the descriptor names
    int width = 0, height = 0;
    SpriteForm form = SpriteForm::Raw;
    bool palette = false;  // the palette form, not `form`
    std::vector<uint16_t> words;
};

const char* formNameOf(const CSprite& s) { return s.palette ? "palette" : spriteFormName(s.form); }

// True for a name this output cannot give a sprite: one C, C++ or the
// standard headers claim, or one of the blitter's or the header's own.
bool isTakenInOutput(const std::string& name, const std::string& guard) {
    return !isCIdentifier(name) || isClaimedCName(name) || name == guard || name == guard + "_DATA" ||
           std::find(std::begin(kOutputNames), std::end(kOutputNames), name) != std::end(kOutputNames);
}

// An animation's table of its sprites, in the order it plays them.
struct CAnimation {
    std::string atlasName;  // as the atlas names it
    std::string name;       // the table's
    std::vector<std::size_t> sprites;
    std::vector<uint16_t> durations;  // milliseconds, one a frame, or none
};

// The name for a file's descriptor or an animation's table: the prefix and
// the name, with sprite_ before it where that would not start a C name or
// is taken (and the _ of a final _t dropped: uint16_t gives
// sprite_uint16t).
std::string nameFor(const std::string& text, const std::string& prefix, const std::string& guard) {
    std::string name = prefix + identifierPart(text);
    while (!name.empty() && name.back() == '_') name.pop_back();  // a prefix alone
    if (name.empty()) name = "sprite";
    // The names made from it (NAME_words, NAME_count ...) must be free too:
    // the C library keeps stdc_, atomic_, tss_ ... for itself.
    if (!isTakenInOutput(name, guard) && !isTakenInOutput(name + "_words", guard)) return name;
    name = "sprite_" + name;
    // Still claimed only for ending in _t, which POSIX keeps for its types.
    if (isTakenInOutput(name, guard)) name.erase(name.size() - 2, 1);
    return name;
}

// Names every sprite and animation: descriptors and tables as nameFor says
// (a table's count NAME_count), refused when two would share one (false,
// after saying which); then each array of words NAME_words, or NAME_words_2,
// _3 ... where that is taken.
bool nameSprites(std::vector<CSprite>& sprites, std::vector<CAnimation>& animations, const CArrayOptions& options,
                 const std::string& guard, std::ostream& err) {
    std::map<std::string, std::string> named;  // each name given, and what has it
    for (CSprite& s : sprites) {
        s.name = nameFor(stemOf(s.file), options.prefix, guard);
        if (const auto [found, isNew] = named.emplace(s.name, s.file); !isNew) {
            fileError(err, s.file,
                      "its array would be named " + s.name + ", as another file's is (" + shownPath(found->second) +
                          "); rename one, or write a header for each sheet with its own --prefix");
            return false;
        }
    }
    for (CAnimation& a : animations) {
        a.name = nameFor(a.atlasName, options.prefix, guard);
        std::vector<std::string> names = {a.name, a.name + "_count"};
        if (!a.durations.empty()) names.push_back(a.name + "_durations");
        for (const std::string& name : names)
            if (const auto [found, isNew] = named.emplace(name, "animation " + a.atlasName);
                !isNew || isTakenInOutput(name, guard)) {
                fileError(err, *options.atlas,
                          "animation " + a.atlasName + "'s table would be named " + name +
                              (isNew ? ", which C or the blitter claims; rename it"
                                     : ", as " + found->second + "'s is; rename one"));
                return false;
            }
    }
    for (CSprite& s : sprites) {
        s.wordsName = s.name + "_words";
        for (int n = 2; named.count(s.wordsName) || isTakenInOutput(s.wordsName, guard); ++n)
            s.wordsName = s.name + "_words_" + std::to_string(n);
        named.emplace(s.wordsName, s.file);
    }
    return true;
}

void writeDefinition(std::ostream& out, const CSprite& s, const char* linkage, const std::string& flags,
                     const std::string& dataMacro) {
    char word[16];
    out << "\n/* " << commentText(file_io_parts::splitPath(s.file).base) << ": " << s.width << " x " << s.height << ", "
        << formNameOf(s) << " form, " << s.words.size() << " words */\n";
    out << "static const uint16_t " << s.wordsName << "[" << std::max<std::size_t>(1, s.words.size()) << "] "
        << dataMacro << " SPRITE_UNUSED_ = {";
    if (s.words.empty()) out << "0";
    for (std::size_t i = 0; i < s.words.size(); ++i) {
        std::snprintf(word, sizeof word, "0x%04X", s.words[i]);
        out << (i % 12 == 0 ? "\n    " : " ") << word << (i + 1 < s.words.size() ? "," : "");
    }
    out << "\n};\n";
    out << linkage << "const sprite_image " << s.name << " = {" << s.width << ", " << s.height << ", "
        << (s.palette                   ? "SPRITE_PALETTE"
            : s.form == SpriteForm::Run ? "SPRITE_RUN"
                                        : "SPRITE_RAW")
        << ", " << flags << ", " << s.words.size() << "u, " << s.wordsName << "};\n";
}

// An animation's table of frames and, where the atlas gave them, of their
// durations: `linkage` then each definition, or declarations alone.
void writeAnimation(std::ostream& out, const CAnimation& a, const std::vector<CSprite>& sprites,
                    const std::string& linkage, bool define) {
    out << linkage << "const sprite_image *const " << a.name << "[" << std::max<std::size_t>(1, a.sprites.size())
        << "]";
    if (define) {
        out << " = {";
        for (std::size_t i = 0; i < a.sprites.size(); ++i) out << (i ? ", &" : "&") << sprites[a.sprites[i]].name;
        out << (a.sprites.empty() ? "NULL}" : "}");
    }
    out << ";\n";
    if (a.durations.empty()) return;
    out << linkage << "const uint16_t " << a.name << "_durations[" << a.durations.size() << "]";
    if (define) {
        out << " = {";
        for (std::size_t i = 0; i < a.durations.size(); ++i) out << (i ? ", " : "") << a.durations[i];
        out << "}";
    }
    out << "; /* milliseconds */\n";
}

// The framebuffer's layout a header's arrays need, checked as it builds.
void writeLayoutCheck(std::ostream& h, const char* setting, bool needed, const char* option) {
    h << "#if " << (needed ? "!" : "") << setting << "\n#error \"these sprites are " << (needed ? "" : "not ")
      << "made with " << option << ": the framebuffer's layout (" << setting << ") must be " << (needed ? "1" : "0")
      << "\"\n#endif\n";
}

struct CTexts {
    std::string header, source;
};

CTexts cTexts(const std::vector<CSprite>& sprites, const std::vector<CAnimation>& animations,
              const CArrayOptions& options, const std::string& guard) {
    std::string flags = options.swap ? "SPRITE_SWAPPED" : "0";
    const bool is555 = options.read.format == PixelFormat::Rgb555;
    if (is555) flags = flags == "0" ? "SPRITE_555" : flags + " | SPRITE_555";
    std::ostringstream h, c;
    const std::string dataMacro = guard + "_DATA";
    h << "/* Made by sprtool carray; sprite_blit.h draws these. */\n"
      << "#ifndef " << guard << "\n#define " << guard << "\n\n"
      << (options.palette ? "/* The palette form is drawn by sprite_blit.h with SPRITE_BLIT_PALETTE 1. */\n"
                            "#ifndef SPRITE_BLIT_PALETTE\n#define SPRITE_BLIT_PALETTE 1\n#endif\n"
                          : "")
      << "#include \"sprite_blit.h\"\n\n"
      << "/* The pixels' layout, which the framebuffer's must be (sprite_blit.h). */\n";
    writeLayoutCheck(h, "SPRITE_BLIT_SWAPPED", options.swap, "--swap");
    writeLayoutCheck(h, "SPRITE_BLIT_555", is555, "--555");
    if (options.palette)
        h << "#if !SPRITE_BLIT_PALETTE\n#error \"these sprites are in the palette form: define SPRITE_BLIT_PALETTE 1 "
             "where sprite_blit.h is included first\"\n#endif\n";
    h << "\n"
      << "/* Where the arrays go: define SPRITE_DATA first to place them (a section\n"
      << "   attribute ...); the blitter reads them as plain memory. Each header\n"
      << "   places its own arrays, so that headers of other sections mix. */\n#ifdef SPRITE_DATA\n#define "
      << dataMacro << " SPRITE_DATA\n#else\n#define " << dataMacro
      << (options.section ? " __attribute__((section(\"" + *options.section + "\")))\n" : "\n")
      << "#endif\n#if defined(__GNUC__)\n#define SPRITE_UNUSED_ __attribute__((unused))\n#else\n"
      << "#define SPRITE_UNUSED_\n#endif\n";
    if (!options.source) {
        for (const CSprite& s : sprites) writeDefinition(h, s, "static SPRITE_UNUSED_ ", flags, dataMacro);
        if (!animations.empty()) h << "\n/* The animations, each a table of its frames in order. */\n";
        for (const CAnimation& a : animations) {
            writeAnimation(h, a, sprites, "static SPRITE_UNUSED_ ", true);
            h << "enum { " << a.name << "_count = " << a.sprites.size() << " };\n";
        }
    } else {
        h << "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n";
        for (const CSprite& s : sprites) h << "extern const sprite_image " << s.name << ";\n";
        for (const CAnimation& a : animations) {
            writeAnimation(h, a, sprites, "extern ", false);
            h << "enum { " << a.name << "_count = " << a.sprites.size() << " };\n";
        }
        h << "#ifdef __cplusplus\n}\n#endif\n";
        // The header as the source's folder reaches it, so that the source
        // builds wherever the two lie.
        c << "/* Made by sprtool carray. */\n#include \""
          << pathRelativeTo(folderOfPath(*options.source), options.header) << "\"\n";
        for (const CSprite& s : sprites) writeDefinition(c, s, "", flags, dataMacro);
        if (!animations.empty()) c << "\n";
        for (const CAnimation& a : animations) writeAnimation(c, a, sprites, "", true);
    }
    h << "\n#endif /* " << guard << " */\n";
    return {h.str(), c.str()};
}

// True when the file there holds exactly `text`.
bool holdsText(const std::string& path, const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    return readWholeFile(resolveNameIgnoringCase(path), text.size(), bytes, error) == ReadResult::Ok &&
           std::equal(bytes.begin(), bytes.end(), text.begin(), text.end(),
                      [](uint8_t b, char c) { return b == static_cast<uint8_t>(c); });
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    CArrayOptions options;
    if (const std::string problem = readCArrayOptions(args, options); !problem.empty())
        return usageError(err, problem, kName);

    // The atlas's sprite files come after those given.
    std::vector<CAnimation> animations;
    if (options.atlas) {
        CArrayAtlas atlas;
        if (!readCArrayAtlas(*options.atlas, atlas, err)) return kExitFileError;
        const std::size_t first = options.sprites.size();
        options.sprites.insert(options.sprites.end(), atlas.files.begin(), atlas.files.end());
        for (const AtlasAnimation& a : atlas.animations) {
            CAnimation animation{a.name, "", {}, atlas.durations[animations.size()]};
            for (const std::size_t frame : a.frames) animation.sprites.push_back(first + frame);
            animations.push_back(std::move(animation));
        }
    }

    // The three files written: none of them an input or another of them.
    const std::string blit = file_io_parts::splitPath(options.header).folder + "sprite_blit.h";
    RunFiles files{options.sprites, {options.header}};
    if (options.atlas) files.inputs.push_back(*options.atlas);
    if (options.source) files.outputs.push_back(*options.source);
    for (const std::string& named : files.outputs)
        if (outputKey(named) == outputKey(blit))
            return fileError(err, named,
                             "is the name of the blitter carray writes beside the header (" + shownPath(blit) +
                                 "); name it otherwise; nothing was written");
    files.outputs.push_back(blit);
    // The package's other files: written where missing, kept where there
    // (a name or version the user gave it).
    std::vector<PackageFile> package;
    if (options.package) package = packageFiles(*options.package, packageName(*options.package));
    for (const PackageFile& f : package) files.outputs.push_back(f.path);
    if (refuseClashes(files, err)) return kExitFileError;

    std::vector<CSprite> sprites;
    std::size_t arrayBytes = 0;
    for (const std::string& path : options.sprites) {
        SpriteImage image;
        CSprite s;
        s.file = path;
        if (!readSpriteFile(path, options.read, image, err, &s.form)) return kExitFileError;
        if (options.arrayForm) s.form = *options.arrayForm;
        s.width = image.pixels.empty() ? 0 : image.width;
        s.height = image.pixels.empty() ? 0 : image.height;
        if (options.palette) {
            PaletteWords palette = spritePaletteWords(image, options.read.format, options.swap, kRowIndexShift);
            if (palette.changed > 0)
                warningAbout(err, path) << palette.changed << " pixels given the nearest of the " << kMaxPaletteColours
                                        << " colours used most (a palette holds no more)\n";
            s.palette = true;
            s.words = std::move(palette.words);
        } else {
            s.words = spriteArrayWords(image, s.form, options.swap);
        }
        arrayBytes += 2 * s.words.size();
        if (arrayBytes > kMostArrayBytes)
            return fileError(err, path,
                             "takes the arrays past " + std::to_string(kMostArrayBytes >> 20) +
                                 " MiB, more than a microcontroller's flash holds; nothing was written");
        sprites.push_back(std::move(s));
    }
    const std::string guard = guardFor(options);
    if (!nameSprites(sprites, animations, options, guard, err)) return kExitFileError;
    const CTexts texts = cTexts(sprites, animations, options, guard);

    // All three land together or none does; a sprite_blit.h there already
    // stays when it holds these bytes (read-only or not) and stops the run
    // otherwise.
    const std::string blitText = kSpriteBlitHeader;
    const bool blitStays = holdsText(blit, blitText);
    MadeFolders folders;
    for (const std::string& file : files.outputs)
        if (!folders.make(file_io_parts::splitPath(file).folder, err)) return kExitFileError;
    StagedFiles staged;
    StagedFailure failure;
    const auto stage = [&](std::size_t order, const std::string& path, const std::string& text, StagedLanding landing) {
        return staged.stage(order, resolveNameIgnoringCase(path), reinterpret_cast<const uint8_t*>(text.data()),
                            text.size(), landing, failure);
    };
    if (!stage(0, options.header, texts.header, StagedLanding::Replace) ||
        (options.source && !stage(1, *options.source, texts.source, StagedLanding::Replace)) ||
        (!blitStays && !stage(2, blit, blitText, options.force ? StagedLanding::Replace : StagedLanding::KeepIfSame)))
        return fileError(err, failure.target, failure.reason);
    std::vector<bool> kept;
    for (std::size_t i = 0; i < package.size(); ++i) {
        kept.push_back(kindOfPath(resolveNameIgnoringCase(package[i].path)) == PathKind::PlainFile);
        if (!kept.back() && !stage(3 + i, package[i].path, package[i].text, StagedLanding::New))
            return fileError(err, failure.target, failure.reason);
    }
    if (!staged.commit(failure)) return fileError(err, failure.target, failure.reason + "; nothing was written");
    folders.keep();
    for (const CSprite& s : sprites)
        out << s.name << "  " << s.width << " x " << s.height << "  " << formNameOf(s) << " form  "
            << 2 * s.words.size() << " bytes\n";
    for (const CAnimation& a : animations)
        out << a.name << "  animation of " << a.sprites.size() << (a.sprites.size() == 1 ? " frame\n" : " frames\n");
    for (std::size_t i = 0; i < package.size(); ++i)
        out << shownPath(package[i].path) << (kept[i] ? "  kept as it was\n" : "  written\n");
    return kExitOk;
}

}  // namespace

std::vector<uint16_t> spriteArrayWords(const SpriteImage& sprite, SpriteForm form, bool swap) {
    const auto pixel = [swap](Pixel16 p) { return swap ? static_cast<uint16_t>((p >> 8) | (p << 8)) : p; };
    std::vector<uint16_t> words;
    if (sprite.pixels.empty()) return words;
    if (form == SpriteForm::Raw) {
        for (Pixel16 p : sprite.pixels) words.push_back(pixel(p));
        return words;
    }
    const unsigned shift = kRowIndexShift;
    const std::size_t entries = std::size_t(sprite.height - 1) >> shift;
    words.push_back(static_cast<uint16_t>(shift));
    words.resize(1 + 2 * entries);
    const std::size_t runs = words.size();
    for (int y = 0; y < sprite.height; ++y) {
        if (y > 0 && (y & ((1 << shift) - 1)) == 0) {
            const std::size_t offset = words.size() - runs, entry = std::size_t(y >> shift) - 1;
            words[1 + 2 * entry] = static_cast<uint16_t>(offset & 0xFFFF);
            words[2 + 2 * entry] = static_cast<uint16_t>(offset >> 16);
        }
        const Pixel16* row =
            sprite.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sprite.width);
        for (int x = 0; x < sprite.width;) {
            const bool zeros = row[x] == 0;
            int end = x + 1;
            while (end < sprite.width && (row[end] == 0) == zeros) ++end;
            if (zeros) {
                words.push_back(0);
                words.push_back(static_cast<uint16_t>(end - x));
                x = end;
                continue;
            }
            // The opaque run as fills where kFillRun or more pixels are of
            // one colour, copied pixels between them.
            while (x < end) {
                int literal = x;  // the end of the pixels copied
                while (literal < end) {
                    int same = literal + 1;
                    while (same < end && row[same] == row[literal]) ++same;
                    if (same - literal >= kFillRun) break;
                    literal = same;
                }
                if (literal > x) {
                    words.push_back(static_cast<uint16_t>(literal - x));
                    for (int i = x; i < literal; ++i) words.push_back(pixel(row[i]));
                    x = literal;
                }
                if (x < end) {
                    int same = x + 1;
                    while (same < end && row[same] == row[x]) ++same;
                    words.push_back(static_cast<uint16_t>(0x8000 | (same - x)));
                    words.push_back(pixel(row[x]));
                    x = same;
                }
            }
        }
    }
    return words;
}

const Command kCArrayCommand = {
    "carray",
    "SPRITE...",
    "carray SPRITE... -o SPRITES.h [options]               sprites as C arrays, with a blitter",
    kDescription,
    {{"-o", "SPRITES.h"},
     {"--source", "SPRITES.c"},
     {"--form", "raw|run|palette"},
     {"--swap", nullptr},
     {"--555", nullptr},
     {"--section", "NAME"},
     {"--prefix", "P"},
     {"--atlas", "FILE"},
     {"--package", "FOLDER"},
     {"--force", nullptr},
     {"--raw", nullptr, false, true},
     {"--run", nullptr}},
    run};
