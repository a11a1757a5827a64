#pragma once
// The size and SHA-256 (in lower-case hexadecimal) of the image and codec
// modules this sprtool was built with, recorded by the build, so that no
// other file is ever loaded in their place.
#include <cstddef>

namespace image_module {
extern const std::size_t kModuleBytes;
extern const char* const kModuleSha256;
}  // namespace image_module

namespace codec_module {
extern const std::size_t kModuleBytes;
extern const char* const kModuleSha256;
}  // namespace codec_module
