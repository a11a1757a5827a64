/*
 * Decides, before a run writes, whether an output would land on one of its inputs or on another
 * output, and makes the folders the outputs need. Names are compared in two ways: by a key of
 * resolved folder and folded name, which also works for files that do not exist yet, and by the
 * identity of files that do. Folder keys and listings live for one check, while a KnownFiles from
 * the caller carries identities over to the next. MadeFolders works apart from this and remembers
 * what it made until keep() or its destructor.
 */
#include "sprtool/output_plan.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

#include "formats/file_io.h"
#include "formats/file_io_parts.h"
#include "formats/utf8_paths.h"
#include "formats/windows_names.h"
#include "sprtool/reports.h"
#ifdef _WIN32
#include "formats/win32_text.h"
#endif

namespace {

namespace fs = std::filesystem;

// Cached under the spelling given, so two spellings of one folder are resolved separately but come
// to the same key. weakly_canonical accepts a path whose last parts do not exist yet; when
// resolving fails, the spelling itself becomes the key.
std::string folderKey(const std::string& folder, std::map<std::string, std::string>& known) {
    const auto found = known.find(folder);
    if (found != known.end()) return found->second;
    std::error_code failed;
    fs::path resolved =
        fs::weakly_canonical(fs::absolute(folder.empty() ? fs::path(".") : pathOfUtf8(folder), failed), failed);
    std::string key = failed ? folder : genericUtf8OfPath(resolved.lexically_normal());
#ifdef _WIN32
    key = foldedForWindowsNames(key);
#endif
    // lexically_normal keeps a closing slash where there was one, so "out" and "out/" share a key
    // only because of this line. It also lets keyOf append the name directly.
    if (key.empty() || key.back() != '/') key += '/';
    return known[folder] = key;
}

// Windows' rules for a name (devices, dropped ends); Linux takes any.
std::string systemNameProblem([[maybe_unused]] const std::string& path) {
#ifdef _WIN32
    return windowsNameProblem(file_io_parts::splitPath(path).base);
#else
    return "";
#endif
}

std::string keyOf(const std::string& path, std::map<std::string, std::string>& folders) {
    const file_io_parts::SplitPath split = file_io_parts::splitPath(path);
    return folderKey(split.folder, folders) + nameKey(split.base);
}

// The identity of the file a name stands for: the file of that name, or
// when there is none, the one its folder holds by the name in another case
// (resolveNameIgnoringCase with each folder read once, however many of the
// run's names lie in it: a pack of 4,000 pages names 8,000 files). One
// look-up for a name that exists, which most inputs are.
bool lookUpName(const std::string& path, std::map<std::string, FolderListing>& listings, FileIdentity& id) {
    if (identityOf(path, id)) return true;
    const file_io_parts::SplitPath split = file_io_parts::splitPath(path);
    auto found = listings.find(split.folder);
    if (found == listings.end()) found = listings.emplace(split.folder, listFolder(split.folder)).first;
    const std::string resolved = split.folder + resolveInListing(found->second, split.base);
    // The given spelling has already failed above, so only a different one is worth a second
    // look-up.
    return resolved != path && identityOf(resolved, id);
}

// Remembers misses as well as hits: a name without a file is stored as nullopt and not looked up
// again. `id` is set only when the result is true. The answers are those of the first look-up, so
// `known` must not outlive the run's checks into its writing.
bool identityOfName(const std::string& path, std::map<std::string, FolderListing>& listings, KnownFiles* known,
                    FileIdentity& id) {
    if (known == nullptr) return lookUpName(path, listings, id);
    if (const auto found = known->byName.find(path); found != known->byName.end()) {
        if (found->second) id = *found->second;
        return found->second.has_value();
    }
    const bool exists = lookUpName(path, listings, id);
    known->byName.emplace(path, exists ? std::optional<FileIdentity>(id) : std::nullopt);
    return exists;
}

}  // namespace

std::string nameKey(std::string name) {
#ifdef _WIN32
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    return foldedForWindowsNames(name);
#else
    return file_io_parts::lowerAscii(name);
#endif
}

std::string outputKey(const std::string& path) {
    std::map<std::string, std::string> folders;
    return keyOf(path, folders);
}

// Each output is compared with the inputs first, then with the outputs before it. For outputs
// b.png and B.png the second finds the key of the first and is refused, though neither may exist
// yet.
bool refuseClashes(const RunFiles& files, std::ostream& err, KnownFiles* known) {
    std::map<std::string, std::string> folders;
    std::map<std::string, FolderListing> listings;
    std::unordered_map<std::string, std::size_t> inputByKey;
    std::vector<std::pair<FileIdentity, std::size_t>> inputIds;
    for (std::size_t i = 0; i < files.inputs.size(); ++i) {
        if (files.inputs[i] == "-") continue;
        // emplace keeps the first index for a key, so an input named twice is no clash.
        inputByKey.emplace(keyOf(files.inputs[i], folders), i);
        FileIdentity id;
        if (identityOfName(files.inputs[i], listings, known, id)) inputIds.push_back({id, i});
    }
    std::unordered_map<std::string, std::size_t> outputByKey;
    std::vector<std::pair<FileIdentity, std::size_t>> outputIds;
    const auto clash = [&err](const std::string& output, const std::string& other) {
        err << "sprtool: " << shownPath(output) << ": is the same file as " << shownPath(other)
            << "; nothing was written\n";
        return true;
    };
    for (std::size_t o = 0; o < files.outputs.size(); ++o) {
        const std::string& output = files.outputs[o];
        if (output == "-") continue;
        if (const std::string problem = systemNameProblem(output); !problem.empty()) {
            err << "sprtool: " << shownPath(output) << ": " << problem << "; nothing was written\n";
            return true;
        }
        const std::string key = keyOf(output, folders);
        if (const auto in = inputByKey.find(key); in != inputByKey.end())
            return clash(output, files.inputs[in->second]);
        if (const auto out = outputByKey.find(key); out != outputByKey.end())
            return clash(output, files.outputs[out->second]);
        outputByKey.emplace(key, o);
        FileIdentity id;
        // An output that does not exist yet has no identity to compare; its key, stored above,
        // still guards it against later outputs.
        if (!identityOfName(output, listings, known, id)) continue;
        for (const auto& [inputId, i] : inputIds)
            if (inputId == id) return clash(output, files.inputs[i]);
        for (const auto& [outputId, other] : outputIds)
            if (outputId == id) return clash(output, files.outputs[other]);
        outputIds.push_back({id, o});
    }
    return false;
}

// Newest first, so a folder is empty of the subfolders made in it before its own turn comes.
MadeFolders::~MadeFolders() {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        std::error_code ignored;
        fs::remove(pathOfUtf8(*it), ignored);  // only an empty folder goes
    }
}

bool MadeFolders::make(const std::string& folder, std::ostream& err) {
    if (folder.empty()) return true;
    // Each missing parent from the top, so that a failure leaves only what
    // the destructor removes again.
    std::vector<fs::path> missing;
    std::error_code failed;
    // Climbs to the nearest ancestor that exists. A relative "out/png" ends at the empty path
    // after "out". A folder whose status cannot be read counts as missing, and making it then
    // reports the reason.
    for (fs::path p = pathOfUtf8(folder); !p.empty() && p != p.root_path(); p = p.parent_path()) {
        const fs::file_status status = fs::status(p, failed);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) {
                // Nothing missing yet means the folder itself is a file; otherwise the file stands
                // where one of its parents should be.
                if (missing.empty())
                    err << "sprtool: " << shownPath(folder) << ": not a folder\n";
                else
                    err << "sprtool: " << shownPath(folder)
                        << ": cannot make the folder: " << std::make_error_code(std::errc::not_a_directory).message()
                        << "\n";
                return false;
            }
            break;
        }
        missing.push_back(p);
        if (p.parent_path() == p) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // create_directory returns false without an error when the folder is already there, which
        // is no failure: "out/" climbs to "out", so one folder can be in the list twice.
        if (!fs::create_directory(*it, failed) && failed) {
            err << "sprtool: " << shownPath(folder) << ": cannot make the folder: " << failed.message() << "\n";
            return false;
        }
        // Noted one at a time, so that a failure further down still leaves the destructor the
        // parents made so far.
        made_.push_back(utf8OfPath(*it));
    }
    return true;
}
