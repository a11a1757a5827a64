/*
 * Reads and writes whole files for the commands, and joins and orders file names. The reading and
 * writing functions turn a failure into a fileError report on err and a false result, so callers
 * need not report it again.
 */
#include "sprtool/tool_files.h"

#include <algorithm>

#include "formats/file_io.h"
#include "sprtool/reports.h"

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::ostream& err, std::size_t maxBytes) {
    std::string error;
    switch (readWholeFile(path, maxBytes, bytes, error)) {
        case ReadResult::Ok: return true;
        case ReadResult::Missing: fileError(err, path, "no such file"); return false;
        case ReadResult::Failed: fileError(err, path, error); return false;
    }
    return false;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err) {
    std::string error;
    if (replaceFile(path, bytes.data(), bytes.size(), error)) return true;
    fileError(err, path, error);
    return false;
}

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err) {
    if (path != "-") return writeFile(path, bytes, err);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the stream is tested, so that an error held back by buffering still counts as
    // a failed write.
    out.flush();
    if (out) return true;
    fileError(err, "standard output", "cannot write");
    return false;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool naturalLess(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd])) ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd])) ++jEnd;
            // Without leading zeros, the longer run of digits is the larger number.
            std::size_t i0 = i, j0 = j;
            while (i0 + 1 < iEnd && a[i0] == '0') ++i0;
            while (j0 + 1 < jEnd && b[j0] == '0') ++j0;
            const std::string_view x(a.data() + i0, iEnd - i0), y(b.data() + j0, jEnd - j0);
            // Comparing length first and then text orders numbers of any size without converting
            // them: "007" and "10" become "7" and "10", and the shorter is less.
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            // Equal numbers may differ in leading zeros, so each index moves to its own end. "a01"
            // and "a1" thus compare as equivalent, neither less than the other.
            i = iEnd, j = jEnd;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i, ++j;
    }
    // At least one name is used up here; a name that ends first sorts before the longer one.
    return a.size() - i < b.size() - j;
}
