// sprtool carray: sprites as C arrays for 16-bit displays driven by a
// microcontroller, drawn with the sprite_blit.h written beside them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "sprtool/carray_words.h"
#include "sprtool/commands.h"
#include "sprtool/tool_io.h"

extern const char* const kSpriteBlitHeader;  // the text of embedded/sprite_blit.h

namespace {

constexpr const char* kHelp =
    "usage: sprtool carray SPRITE... -o SPRITES.h [--source SPRITES.c]\n"
    "                 [--form raw|run] [--swap] [--555] [--section NAME] [--raw | --run]\n"
    "Writes each sprite file as a const C array of 16-bit words with a\n"
    "sprite_image descriptor (width, height, form, flags), named after the file\n"
    "(hero.SPR becomes hero), and writes sprite_blit.h beside SPRITES.h: a\n"
    "header-only C99 blitter that draws them into a 16-bit framebuffer or a band\n"
    "of its rows, clipped, transparent pixels left as they were.\n"
    "  --source FILE     definitions in FILE, declarations alone in SPRITES.h;\n"
    "                    otherwise SPRITES.h holds static definitions\n"
    "  --form raw|run    the arrays' form; by default the form each file is in\n"
    "  --swap            pixel words byte-swapped, as SPI panels take them\n"
    "  --555             the files' pixels are in the Rgb555 layout, and so are\n"
    "                    the arrays'; Rgb565 otherwise\n"
    "  --section NAME    the arrays go to that linker section; define SPRITE_DATA\n"
    "                    before including SPRITES.h to place them otherwise\n"
    "                    (PROGMEM and the like)\n"
    "  --raw, --run      read the files in that form; without either, each in\n"
    "                    the one form that reads it exactly (as info tells)\n";

bool isKeyword(const std::string& name) {
    static const std::set<std::string> kKeywords = {
        "auto",    "break",    "case",      "char",     "const",  "continue", "default",  "do",     "double",
        "else",    "enum",     "extern",    "float",    "for",    "goto",     "if",       "inline", "int",
        "long",    "register", "restrict",  "return",   "short",  "signed",   "sizeof",   "static", "struct",
        "switch",  "typedef",  "union",     "unsigned", "void",   "volatile", "while",    "bool",   "class",
        "delete",  "new",      "namespace", "private",  "public", "template", "this",     "throw",  "try",
        "virtual", "operator", "friend",    "true",     "false",  "catch",    "explicit", "export", "mutable"};
    return kKeywords.count(name) != 0;
}

// The file's name without folder and ending, as a C identifier.
std::string identifierFor(const std::string& path) {
    std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (const auto dot = base.rfind('.'); dot != std::string::npos && dot > 0) base.resize(dot);
    for (char& c : base)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0])) || isKeyword(base) || base[0] == '_')
        base = "sprite_" + base;
    return base;
}

// A header guard from the output's file name: sprites.h gives SPRITES_H.
std::string guardFor(const std::string& path) {
    std::string guard = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (char& c : guard)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                                                        : '_';
    return "SPRTOOL_" + guard;
}

std::string baseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

struct CSprite {
    std::string name;
    int width = 0, height = 0;
    SpriteForm form = SpriteForm::Raw;
    std::vector<uint16_t> words;
};

}  // namespace

std::vector<uint16_t> spriteArrayWords(const SpriteImage& sprite, SpriteForm form, bool swap) {
    const auto pixel = [swap](Pixel16 p) { return swap ? static_cast<uint16_t>((p >> 8) | (p << 8)) : p; };
    std::vector<uint16_t> words;
    if (sprite.pixels.empty()) return words;
    if (form == SpriteForm::Raw) {
        for (Pixel16 p : sprite.pixels) words.push_back(pixel(p));
        return words;
    }
    for (int y = 0; y < sprite.height; ++y) {
        const Pixel16* row =
            sprite.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(sprite.width);
        for (int x = 0; x < sprite.width;) {
            const bool zeros = row[x] == 0;
            int end = x + 1;
            while (end < sprite.width && (row[end] == 0) == zeros) ++end;
            if (zeros) {
                words.push_back(0);
                words.push_back(static_cast<uint16_t>(end - x));
            } else {
                words.push_back(static_cast<uint16_t>(end - x));
                for (int i = x; i < end; ++i) words.push_back(pixel(row[i]));
            }
            x = end;
        }
    }
    return words;
}

namespace {

void writeDefinition(std::ostream& out, const CSprite& s, const char* linkage, const std::string& flags) {
    char word[16];
    out << "\n/* " << s.width << " x " << s.height << ", " << spriteFormName(s.form) << " form, " << s.words.size()
        << " words */\n";
    out << "static const uint16_t " << s.name << "_words[" << std::max<std::size_t>(1, s.words.size())
        << "] SPRITE_DATA SPRITE_UNUSED_ = {";
    if (s.words.empty()) out << "0";
    for (std::size_t i = 0; i < s.words.size(); ++i) {
        std::snprintf(word, sizeof word, "0x%04X", s.words[i]);
        out << (i % 12 == 0 ? "\n    " : " ") << word << (i + 1 < s.words.size() ? "," : "");
    }
    out << "\n};\n";
    out << linkage << "const sprite_image " << s.name << " = {" << s.width << ", " << s.height << ", "
        << (s.form == SpriteForm::Run ? "SPRITE_RUN" : "SPRITE_RAW") << ", " << flags << ", " << s.words.size() << "u, "
        << s.name << "_words};\n";
}

int run(const ParsedArgs& args, std::ostream& out, std::ostream& err) {
    SpriteOptions spriteOptions;
    if (const std::string problem = readSpriteOptions(args, spriteOptions); !problem.empty())
        return usageError(err, problem, kHelp);
    const std::string* header = args.value("-o");
    if (header == nullptr) return usageError(err, "carray needs -o SPRITES.h", kHelp);
    if (args.positional.empty()) return usageError(err, "carray needs at least one sprite file", kHelp);
    const std::string* source = args.value("--source");
    const std::string* formName = args.value("--form");
    if (formName != nullptr && *formName != "raw" && *formName != "run")
        return usageError(err, "--form takes raw or run", kHelp);
    const std::string* section = args.value("--section");
    if (section != nullptr && (section->empty() || section->find_first_of("\"\\\n") != std::string::npos))
        return usageError(err, "--section takes a section name without quotes or backslashes", kHelp);
    for (const std::string& path : args.positional)
        for (const std::string* output : {header, source})
            if (output != nullptr && refuseSameFile(*output, path, err)) return kExitFileError;

    std::vector<CSprite> sprites;
    std::set<std::string> names;
    for (const std::string& path : args.positional) {
        SpriteImage image;
        CSprite s;
        if (!readSpriteFile(path, spriteOptions, image, err, &s.form)) return kExitFileError;
        if (formName != nullptr) s.form = *formName == "run" ? SpriteForm::Run : SpriteForm::Raw;
        s.name = identifierFor(path);
        if (!names.insert(s.name).second)
            return fileError(err, path, "its array would be named " + s.name + ", as another file's is");
        s.width = image.pixels.empty() ? 0 : image.width;
        s.height = image.pixels.empty() ? 0 : image.height;
        s.words = spriteArrayWords(image, s.form, args.has("--swap"));
        sprites.push_back(std::move(s));
    }

    std::string flags = args.has("--swap") ? "SPRITE_SWAPPED" : "0";
    if (args.has("--555")) flags = flags == "0" ? "SPRITE_555" : flags + " | SPRITE_555";
    std::ostringstream h, c;
    const std::string guard = guardFor(*header);
    h << "/* Made by sprtool carray; sprite_blit.h draws these. */\n"
      << "#ifndef " << guard << "\n#define " << guard << "\n\n#include \"sprite_blit.h\"\n\n"
      << "/* Where the arrays go: define SPRITE_DATA first to place them (PROGMEM,\n"
      << "   a section attribute ...). */\n#ifndef SPRITE_DATA\n"
      << (section != nullptr ? "#define SPRITE_DATA __attribute__((section(\"" + *section + "\")))\n"
                             : "#define SPRITE_DATA\n")
      << "#endif\n#if defined(__GNUC__)\n#define SPRITE_UNUSED_ __attribute__((unused))\n#else\n"
      << "#define SPRITE_UNUSED_\n#endif\n";
    if (source == nullptr) {
        for (const CSprite& s : sprites) writeDefinition(h, s, "static SPRITE_UNUSED_ ", flags);
    } else {
        h << "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n";
        for (const CSprite& s : sprites) h << "extern const sprite_image " << s.name << ";\n";
        h << "#ifdef __cplusplus\n}\n#endif\n";
        c << "/* Made by sprtool carray. */\n#include \"" << baseName(*header) << "\"\n";
        for (const CSprite& s : sprites) writeDefinition(c, s, "", flags);
    }
    h << "\n#endif /* " << guard << " */\n";

    const std::string hText = h.str(), blit = kSpriteBlitHeader;
    if (!writeFile(*header, std::vector<uint8_t>(hText.begin(), hText.end()), err)) return kExitFileError;
    if (source != nullptr) {
        const std::string cText = c.str();
        if (!writeFile(*source, std::vector<uint8_t>(cText.begin(), cText.end()), err)) return kExitFileError;
    }
    if (!writeFile(folderOf(*header) + "sprite_blit.h", std::vector<uint8_t>(blit.begin(), blit.end()), err))
        return kExitFileError;
    for (const CSprite& s : sprites)
        out << s.name << "  " << s.width << " x " << s.height << "  " << spriteFormName(s.form) << " form  "
            << 2 * s.words.size() << " bytes\n";
    return kExitOk;
}

}  // namespace

const Command kCArrayCommand = {
    "carray",
    "carray SPRITE... -o SPRITES.h [options]               sprites as C arrays, with a blitter",
    kHelp,
    {{"--swap", "--555", "--raw", "--run"}, {"-o", "--source", "--form", "--section"}},
    run};
