#pragma once
// Where sprtool's image functions come from: on Linux the image module
// beside the program, checked and loaded on first use; on Windows the
// functions built into the program.
#include <cstddef>
#include <string>

#include "sprtool/image_module/image_module.h"

namespace image_module {

// The image functions, or nullptr with the reason in `error`.
const Functions* loadedModule(std::string& error);

// A module of sprtool's own: its file's name beside the program, what it
// is called in messages, and the size and SHA-256 the build recorded.
struct OwnModule {
    const char* fileName;
    const char* what;
    std::size_t bytes;
    const char* sha256;
};
// Checks and loads it (Linux); its handle, or nullptr with the reason.
// `place` is where it was looked for.
void* openOwnModule(const OwnModule& module, std::string& place, std::string& failure);

}  // namespace image_module
