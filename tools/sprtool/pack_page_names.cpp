#include "sprtool/pack_page_names.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "sprtool/atlas.h"
#include "sprtool/atlas_reader.h"
#include "sprtool/output_plan.h"

namespace {

// A path as its stem and its extension (with the dot, "" for none).
struct NameParts {
    std::string stem, extension;
};
NameParts partsOf(const std::string& path) {
    // A dot in a folder's name is no extension; on Windows a backslash ends
    // a folder's name too.
    const std::size_t dot = path.rfind('.'), base = file_io_parts::splitPath(path).folder.size();
    if (dot == std::string::npos || dot < base) return {path, ""};
    return {path.substr(0, dot), path.substr(dot)};
}

// The numbers N of the files STEM-N.EXT beside `path` (N written as
// pageName writes it: no leading zero).
void addPageNumbers(const std::string& path, std::set<std::size_t>& numbers) {
    const NameParts parts = partsOf(path);
    const file_io_parts::SplitPath split = file_io_parts::splitPath(parts.stem);
    const std::string prefix = split.base + "-";
    for (const std::string& name : listFolder(split.folder).names) {
        if (name.size() <= prefix.size() + parts.extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - parts.extension.size(), parts.extension.size(), parts.extension) != 0)
            continue;
        const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - parts.extension.size());
        if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        numbers.insert(std::stoul(digits));
    }
}

// True when `json` is an atlas sprtool wrote whose image is `png`.
bool isPageOf(const std::string& json, const std::string& png) {
    std::vector<uint8_t> text;
    std::string error;
    if (kindOfPath(json) != PathKind::PlainFile ||
        readWholeFile(json, kMaxAtlasJsonBytes, text, error) != ReadResult::Ok)
        return false;
    Atlas atlas;
    // parseAtlas refuses text that nests too deep for the parse below.
    if (!parseAtlas(text, atlas, error) || atlas.image != pathRelativeTo(folderOfPath(json), png)) return false;
    const nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    const auto meta = document.find("meta");
    if (meta == document.end() || !meta->is_object()) return false;
    const auto app = meta->find("app");
    return app != meta->end() && app->is_string() && app->get<std::string>() == "sprtool";
}

bool isAnyOf(const std::string& path, const std::vector<std::string>& files) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) { return isSameFile(path, file); });
}

}  // namespace

std::string pageName(const std::string& path, std::size_t page, std::size_t pages) {
    if (pages <= 1) return path;
    const NameParts parts = partsOf(path);
    // Appended, not added: GCC 12 for MinGW sees a false overlap in
    // "-" + std::to_string(page) (-Wrestrict).
    std::string name = parts.stem;
    name.append("-");
    name.append(std::to_string(page));
    return name + parts.extension;
}

StalePages findStalePages(const std::string& png, const std::string& json, std::size_t pages,
                          const std::vector<std::string>& inputs) {
    std::set<std::size_t> numbers;
    addPageNumbers(json, numbers);
    addPageNumbers(png, numbers);
    // Each earlier page as (its JSON, its PNG): the numbered ones this run
    // does not write, and the single page's names when this run numbers.
    std::vector<std::pair<std::string, std::string>> earlier;
    for (const std::size_t n : numbers)
        if (pages <= 1 || n >= pages) earlier.emplace_back(pageName(json, n, 2), pageName(png, n, 2));
    if (pages > 1) earlier.emplace_back(json, png);
    // A name this run writes is never an earlier page to take away, even
    // when the file there now reads as one (a PNG named ATLAS-0.json).
    std::set<std::string> written;
    for (std::size_t p = 0; p < pages; ++p) {
        written.insert(outputKey(pageName(png, p, pages)));
        written.insert(outputKey(pageName(json, p, pages)));
    }
    StalePages stale;
    for (const auto& [pageJson, pagePng] : earlier) {
        if (written.count(outputKey(pageJson)) != 0 || written.count(outputKey(pagePng)) != 0) continue;
        const bool jsonThere = kindOfPath(pageJson) != PathKind::Missing;
        const bool pngThere = kindOfPath(pagePng) != PathKind::Missing;
        if (jsonThere && isPageOf(pageJson, pagePng) && !isAnyOf(pageJson, inputs) &&
            (!pngThere || (kindOfPath(pagePng) == PathKind::PlainFile && !isAnyOf(pagePng, inputs)))) {
            stale.removed.push_back(pageJson);
            if (pngThere) stale.removed.push_back(pagePng);
            continue;
        }
        if (jsonThere) stale.left.push_back(pageJson);
        if (pngThere) stale.left.push_back(pagePng);
    }
    return stale;
}
