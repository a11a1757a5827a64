#include "sprtool/module_host/module_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <nettle/sha2.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sprtool/module_host/module_digest.h"

namespace image_module {

namespace {

// The folder of the running program, where the module is installed beside
// sprtool; "" when it cannot be told.
std::string programFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

// Opens the module and reads it whole; true when it is exactly the file
// this sprtool was built with (its size and SHA-256 recorded by the build),
// with `fd` left open on it.
bool readOwnModule(const OwnModule& module, const std::string& place, int& fd, std::vector<uint8_t>& bytes,
                   std::string& failure) {
    const std::string mismatch = place + " is not the " + module.what + " this sprtool was built with";
    fd = open(place.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        failure = place + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode) || static_cast<unsigned long long>(st.st_size) != module.bytes) {
        failure =
            mismatch + " (" + std::to_string(st.st_size) + " bytes, " + std::to_string(module.bytes) + " expected)";
        close(fd);
        return false;
    }
    bytes.resize(module.bytes);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, done, bytes.data());
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    char hex[2 * SHA256_DIGEST_SIZE + 1];
    for (std::size_t i = 0; i < sizeof digest; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    if (done != bytes.size() || std::strcmp(hex, module.sha256) != 0) {
        failure = mismatch + " (its SHA-256 differs)";
        close(fd);
        return false;
    }
    return true;
}

// Loads the checked bytes from an anonymous file of this process's own, so
// that nobody can swap the file between the check and the load; where no
// such file can be made, from the descriptor that was checked. The
// descriptor loaded from stays open: the loader knows a module by its path,
// and /proc/self/fd/N of a closed descriptor would be the next module's, which
// it would take for the one already loaded.
void* loadChecked(const char* name, int checkedFd, const std::vector<uint8_t>& bytes, std::string& failure) {
    int fd = memfd_create(name, MFD_CLOEXEC);
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            fd = -1;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const int loadedFrom = fd >= 0 ? fd : checkedFd;
    const std::string path = "/proc/self/fd/" + std::to_string(loadedFrom);
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) failure = dlerror();
    if (loadedFrom != checkedFd) close(checkedFd);
    if (module == nullptr) close(loadedFrom);
    return module;
}

}  // namespace

// From beside the running program only, and only when it is the very file
// this build made: nothing in the environment, the working folder or an
// old build tree chooses the code loaded, and no code of a file that fails
// the check runs (loading runs constructors).
void* openOwnModule(const OwnModule& module, std::string& place, std::string& failure) {
    const std::string folder = programFolder();
    if (folder.empty()) {
        failure = "the folder of the running program cannot be told";
        return nullptr;
    }
    place = folder + "/" + module.fileName;
    std::vector<uint8_t> bytes;
    int fd = -1;
    if (!readOwnModule(module, place, fd, bytes, failure)) return nullptr;
    return loadChecked(module.fileName, fd, bytes, failure);
}

void* ownModuleSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeOwnModule(void* handle) { dlclose(handle); }

const Functions* loadedModule(std::string& error) {
    static std::string failure;
    static const Functions* const functions = loadOwnTable<Functions>(
        {"sprtool-images.so", "image module", kModuleBytes, kModuleSha256, kEntryName, kVersion}, failure);
    if (functions == nullptr) error = "the image module cannot be loaded: " + failure;
    return functions;
}

}  // namespace image_module
