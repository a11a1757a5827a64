#pragma once
// `sprtool carray --package FOLDER`: the sprites as a library that the
// build systems of small boards take as it is. One layout serves them all:
//   FOLDER/src/NAME.h, NAME.c, sprite_blit.h   the arrays and the blitter
//   FOLDER/library.properties                  Arduino (library format 1.5)
//   FOLDER/library.json                        PlatformIO
//   FOLDER/idf_component.yml, CMakeLists.txt   ESP-IDF (a component)
//   FOLDER/zephyr/module.yml, CMakeLists.txt   Zephyr (a module)
// CMakeLists.txt also makes a plain static library NAME for any other
// CMake build (add_subdirectory).
#include <string>
#include <vector>

struct PackageFile {
    std::string path;  // FOLDER/...
    std::string text;
};

// The library's name: the folder's own name as a C identifier part
// ("hero-sprites" gives hero_sprites), "sprites" when that leaves nothing.
std::string packageName(const std::string& folder);

// The files beside src/ that each build system reads, for a library whose
// header and source are src/NAME.h and src/NAME.c.
std::vector<PackageFile> packageFiles(const std::string& folder, const std::string& name);
