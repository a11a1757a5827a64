#pragma once
// Where sprtool's image functions come from: on Linux the image module
// beside the program, checked and loaded on first use; on Windows the
// functions built into the program.
#include <string>

#include "sprtool/image_module/image_module.h"

namespace image_module {

// The image functions, or nullptr with the reason in `error`.
const Functions* loadedModule(std::string& error);

}  // namespace image_module
