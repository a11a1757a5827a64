// carray's C names from any file names: the input's lines are a prefix
// (used when it is one carray takes; for some inputs the name of a
// --package folder instead), then up to 8 sprite file names, and after a
// line "@" up to 4 animation names for an atlas of those files.
// carray runs on them in this process; when it writes a header, every name
// it defines at file scope (descriptors, arrays of words, tables and their
// counts) must be a C identifier, claimed by nothing (C, C++, the standard
// headers, the blitter, the header guard), and given once; comments must
// close where they open and hold no trigraph or carriage return. Refusals
// (exit 1 or 2) must say why.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/sprite_file.h"
#include "sprtool/c_names.h"
#include "sprtool/carray_package.h"
#include "sprtool/sprtool_commands.h"

namespace {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        char templ[] = "/tmp/sprcut-fuzz-names-XXXXXX";
        return std::string(mkdtemp(templ));
    }();
    return folder;
}

// A name that can be a file in the scratch folder.
bool isFileName(const std::string& name) {
    return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// JSON's string for any bytes (invalid UTF-8 stays, for the reader to refuse).
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string readText(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// Every match of the pattern's first group.
std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// The text with each /* */ comment taken out (a file's name is in one).
std::string withoutComments(const std::string& text) {
    std::string code;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t open = text.find("/*", at);
        code.append(text, at, open == std::string::npos ? std::string::npos : open - at);
        if (open == std::string::npos) break;
        const std::size_t close = text.find("*/", open + 2);
        if (close == std::string::npos) __builtin_trap();  // a comment left open
        at = close + 2;
    }
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& folder = scratchFolder();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);

    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size && lines.size() < 14; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += char(data[i]);
    }
    std::vector<std::string> files, animations;
    bool inAnimations = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "@") {
            inAnimations = true;
        } else if (inAnimations) {
            // One of each name: JSON keeps one member of a name given twice.
            if (animations.size() < 4 && std::find(animations.begin(), animations.end(), lines[i]) == animations.end())
                animations.push_back(lines[i]);
        } else if (files.size() < 8 && isFileName(lines[i])) {
            files.push_back(lines[i]);
        }
    }
    if (files.empty()) return 0;

    // A 2 x 2 sprite in each file; the atlas names them all, each animation
    // playing them from one of its own.
    const uint16_t pixels[] = {0xF800, 0, 0x07E0, 0x001F};
    const std::vector<uint8_t> sprite = encodeSprite(SpriteForm::Raw, pixels, 2, 2, PixelFormat::Rgb565);
    std::vector<std::string> args = {"carray"};
    std::string atlas = "{\"frames\": [";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string path = folder + "/" + files[i];
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(sprite.data(), 1, sprite.size(), f);
            std::fclose(f);
        }
        if (animations.empty()) args.push_back(path);
        atlas += std::string(i ? ", " : "") + "{\"filename\": " + jsonString(files[i]) +
                 ", \"frame\": {\"x\": " + std::to_string(2 * i) + ", \"y\": 0, \"w\": 2, \"h\": 2}}";
    }
    atlas += "], \"animations\": {";
    for (std::size_t a = 0; a < animations.size(); ++a) {
        atlas += std::string(a ? ", " : "") + jsonString(animations[a]) + ": [";
        for (std::size_t i = a % files.size(); i < files.size(); ++i)
            atlas += std::string(i != a % files.size() ? ", " : "") + jsonString(files[i]);
        atlas += "]";
    }
    atlas += "}, \"meta\": {\"image\": \"sheet.png\"}}";
    if (!animations.empty()) {
        writeText(folder + "/atlas.json", atlas);
        args.insert(args.end(), {"--atlas", folder + "/atlas.json"});
    }
    // A header and maybe a source in out/, or a package whose folder is
    // named by the first line (its name is a C name made of it).
    const bool package = size % 4 == 3 && isFileName(lines[0]);
    const std::string name = package ? packageName(lines[0]) : "sprites";
    const std::string out = package ? folder + "/" + lines[0] + "/src" : folder + "/out";
    const std::string header = out + "/" + name + ".h";
    if (package) {
        args.insert(args.end(), {"--package", folder + "/" + lines[0]});
    } else {
        args.insert(args.end(), {"-o", header});
        if (!lines[0].empty()) args.insert(args.end(), {"--prefix", lines[0]});
        if (size % 2) args.insert(args.end(), {"--source", out + "/sprites.c"});
    }

    std::ostringstream listed, err;
    const int status = runSprtool(args, listed, err);
    if (status != 0 && status != 1 && status != 2) __builtin_trap();
    if (status != 0) {
        if (err.str().empty()) __builtin_trap();  // a refusal must say why
        return 0;
    }

    if (package && !isCIdentifier(name)) __builtin_trap();
    const std::string text = readText(header) + readText(out + "/" + name + ".c");
    const std::string code = withoutComments(text);
    static const std::regex kDefined(
        R"((?:const sprite_image|const uint16_t|const sprite_image \*const|enum \{) (\w+)(?: =|\[|;))");
    static const std::regex kBlitterNames(R"((?:#define|typedef struct|static inline (?:void|int)) (\w+))");
    static const std::regex kGuard(R"(#ifndef (\w+)\n#define )");
    std::set<std::string> claimed;
    for (const std::string& n : matches(withoutComments(readText(out + "/sprite_blit.h")), kBlitterNames))
        claimed.insert(n);
    for (const std::string& n : matches(code, kGuard)) claimed.insert(n);
    // Each file's descriptor and words, each animation's table and count:
    // all of them, none twice (a declaration and its definition are one).
    std::set<std::string> defined;
    for (const std::string& n : matches(code, kDefined)) defined.insert(n);
    if (defined.size() != 2 * files.size() + 2 * animations.size()) __builtin_trap();
    for (const std::string& n : defined)
        if (!isCIdentifier(n) || isClaimedCName(n) || claimed.count(n)) __builtin_trap();

    // Comments close where they open, on their own line, with no trigraph.
    if (text.find("??") != std::string::npos || text.find('\r') != std::string::npos) __builtin_trap();
    std::istringstream read(text);
    for (std::string line; std::getline(read, line);) {
        const std::size_t open = line.find("/*");
        if (open != std::string::npos && line.find("*/", open + 2) == std::string::npos &&
            line.find("Where the arrays go") == std::string::npos)
            __builtin_trap();
    }
    return 0;
}
