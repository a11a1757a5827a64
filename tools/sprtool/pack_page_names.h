#pragma once
// The names of pack's pages, and the pages an earlier run of the same names
// left that this run will not write. An engine loads whatever page it
// finds, so an old ATLAS-1.json beside a new one-page ATLAS.json would put
// old frames on screen.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// `path` itself for one page; ATLAS-N.EXT for page N of more.
std::string pageName(const std::string& path, std::size_t page, std::size_t pages);

// What an earlier run left: ATLAS-N.json for any N this run does not
// write, and ATLAS.json when this run writes numbered pages. Such a JSON
// is taken as a page of this atlas only when it is an atlas that sprtool
// wrote (meta.app "sprtool") naming the PNG of the same name as its image,
// and is none of `inputs`; it goes with that PNG. Any other file of those
// names is left as it is.
struct StalePages {
    std::vector<std::string> removed;  // JSON and PNG files, each pair in that order
    std::vector<std::string> left;     // files of the pages' names that are not such pages
};
StalePages findStalePages(const std::string& png, const std::string& json, std::size_t pages,
                          const std::vector<std::string>& inputs);
