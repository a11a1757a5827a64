/*
 * Splits paths, folds case, and both builds and recognises the names of temporaries.
 * temporaryPrefixFor makes the name up to ".saving-", the writers add the process number and six
 * letters, and parseTemporary reads the number back, so the format must change in all of them
 * together.
 */
#include "formats/file_io_parts.h"

#include <cstdlib>
#include <cstring>

namespace file_io_parts {

SplitPath splitPath(const std::string& path) {
#ifdef _WIN32
    const auto slash = path.find_last_of("/\\");
#else
    const auto slash = path.rfind('/');
#endif
    if (slash == std::string::npos) return {"", path};
    // The folder keeps its separator, so folder + base gives the path again; "a/b/" has an empty
    // base.
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string missingFolderReason(const std::string& path, bool notAFolder) {
    const std::string folder = splitPath(path).folder;
    std::string reason = notAFolder ? "a part of " : "no folder ";
    if (folder.empty())
        reason += '.';
    else  // without its separator, unless it is the root
        reason.append(folder, 0, folder.size() > 1 ? folder.size() - 1 : folder.size());
    reason += notAFolder ? " is not a folder" : " to write it in";
    return reason;
}

std::string lowerAscii(std::string text) {
    // Bytes outside A to Z, UTF-8 sequences included, stay as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

bool parseTemporary(const char* name, unsigned long& pid) {
    const char* mark = std::strstr(name, ".saving-");
    if (name[0] != '.' || mark == nullptr) return false;
    char* end = nullptr;
    // In ".a.txt.saving-123-AbCdEf" the number starts 8 characters after the mark and must end at
    // a '-' with six characters behind it. `pid` is set on success alone.
    const unsigned long number = std::strtoul(mark + 8, &end, 10);
    if (end == mark + 8 || *end != '-' || std::strlen(end + 1) != 6 || number == 0) return false;
    pid = number;
    return true;
}

}  // namespace file_io_parts

using file_io_parts::lowerAscii;

std::string resolveInListing(const FolderListing& listing, const std::string& name) {
    if (listing.names.count(name) != 0) return name;
    const auto found = listing.byLowerCase.find(lowerAscii(name));
    return found == listing.byLowerCase.end() ? name : found->second;
}

std::string temporaryPrefixFor(const std::string& path) {
    const file_io_parts::SplitPath split = file_io_parts::splitPath(path);
    // ".", ".saving-", a process number of up to 10 digits, "-" and six
    // letters: a long target keeps only as much of its name as lets the
    // temporary's name fit, cut where a UTF-8 character begins.
    constexpr std::size_t kTemporaryExtra = 1 + 8 + 10 + 1 + 6;
    std::string base = split.base;
    if (base.size() + kTemporaryExtra > kMaxNameBytes) {
        // Leaves 255 - 26 = 229 bytes. base[keep] is the first byte dropped; while it continues a
        // character, the cut moves back.
        std::size_t keep = kMaxNameBytes - kTemporaryExtra;
        while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
        base.resize(keep);
    }
    return split.folder + "." + base + ".saving-";
}

bool isTemporaryName(const std::string& name) {
    unsigned long pid = 0;
    return file_io_parts::parseTemporary(name.c_str(), pid);
}
