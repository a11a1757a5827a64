// The codec module, checked and loaded on first use as the image module is.
#include <dlfcn.h>

#include "sprtool/codec_module/codec_module.h"
#include "sprtool/image_module/module_digest.h"
#include "sprtool/image_module/module_loader.h"

namespace codec_module {

const Functions* loadedCodecs(std::string& error) {
    // Static like the table, because loading is tried only once: later calls after a failure still
    // need the first reason. It is declared first so that it exists when the loader below writes
    // to it.
    static std::string failure;
    static const Functions* const functions = []() -> const Functions* {
        std::string place;
        void* module = image_module::openOwnModule({"sprtool-codecs.so", "codec module", kModuleBytes, kModuleSha256},
                                                   place, failure);
        if (module == nullptr) return nullptr;
        const auto entry = reinterpret_cast<Entry>(dlsym(module, kEntryName));
        const Functions* table = entry != nullptr ? entry() : nullptr;
        // The table belongs to the module, so the module stays open on success and is closed only
        // when the entry is absent or the version differs.
        if (table != nullptr && table->version == kVersion) return table;
        failure = place + " is not this sprtool's codec module";
        dlclose(module);
        return nullptr;
    }();
    if (functions == nullptr) error = "the codec module cannot be loaded: " + failure;
    return functions;
}

}  // namespace codec_module
