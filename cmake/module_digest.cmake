# Writes the size and SHA-256 of a built module into a source file of
# sprtool, which refuses to load any other file in its place.
#   cmake -DMODULE=path/to/sprtool-images.so -DNAMESPACE=image_module -DOUT=path/to/module_digest.cpp -P module_digest.cmake
file(SHA256 "${MODULE}" digest)
file(SIZE "${MODULE}" bytes)
file(WRITE "${OUT}.new" "// Made by the build from the module it built.
#include \"sprtool/module_host/module_digest.h\"

namespace ${NAMESPACE} {
const std::size_t kModuleBytes = ${bytes};
const char* const kModuleSha256 = \"${digest}\";
}  // namespace ${NAMESPACE}
")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
