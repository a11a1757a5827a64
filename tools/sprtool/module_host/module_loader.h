#pragma once
// Where sprtool's image functions come from: on Linux the image module
// beside the program, checked and loaded on first use; on Windows the
// functions built into the program.
#include <cstddef>
#include <string>

#include "sprtool_images/image_module.h"

namespace image_module {

// The image functions, or nullptr with the reason in `error`.
const Functions* loadedModule(std::string& error);

// A module of sprtool's own: its file's name beside the program, what it
// is called in messages, and the size and SHA-256 the build recorded.
// Its entry returns its table, whose first field is its version.
struct OwnModule {
    const char* fileName;
    const char* what;
    std::size_t bytes;
    const char* sha256;
    const char* entryName;
    int version;
};
// Checks and loads it (Linux); its handle, or nullptr with the reason.
// `place` is where it was looked for.
void* openOwnModule(const OwnModule& module, std::string& place, std::string& failure);
void* ownModuleSymbol(void* handle, const char* name);
void closeOwnModule(void* handle);

// The module's table, when its entry gives one of the version expected;
// nullptr with the reason otherwise.
template <typename Table>
const Table* loadOwnTable(const OwnModule& module, std::string& failure) {
    std::string place;
    void* handle = openOwnModule(module, place, failure);
    if (handle == nullptr) return nullptr;
    using TableEntry = const Table* (*)();
    const auto entry = reinterpret_cast<TableEntry>(ownModuleSymbol(handle, module.entryName));
    const Table* table = entry != nullptr ? entry() : nullptr;
    if (table != nullptr && table->version == module.version) return table;
    failure = place + " is not this sprtool's " + module.what;
    closeOwnModule(handle);
    return nullptr;
}

}  // namespace image_module
