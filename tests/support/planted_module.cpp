// A module planted where sprtool's image module belongs: if any of its code
// runs, it leaves a file named "planted-ran" in the working folder.
#include <cstdio>

namespace {
struct Mark {
    Mark() {
        if (std::FILE* f = std::fopen("planted-ran", "w")) std::fclose(f);
    }
};
const Mark mark;
}  // namespace

extern "C" __attribute__((visibility("default"))) const void* sprtoolImageModule() { return nullptr; }
