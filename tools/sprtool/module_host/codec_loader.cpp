// The codec module, checked and loaded on first use as the image module is.
#include "sprtool/module_host/module_digest.h"
#include "sprtool/module_host/module_loader.h"
#include "sprtool_codecs/codec_module.h"

namespace codec_module {

const Functions* loadedCodecs(std::string& error) {
    static std::string failure;
    static const Functions* const functions = image_module::loadOwnTable<Functions>(
        {"sprtool-codecs.so", "codec module", kModuleBytes, kModuleSha256, kEntryName, kVersion}, failure);
    if (functions == nullptr) error = "the codec module cannot be loaded: " + failure;
    return functions;
}

}  // namespace codec_module
