/*
 * Works out a package's name and the text of the build files that go around its sources. Nothing
 * is written here: packageFiles returns paths and texts for the caller to store. The name from
 * packageName runs through all of it, as library name, CMake target and the stem of the .c and .h
 * files, so the sources under src/ must be stored under that same name.
 */
#include "sprtool/carray_package.h"

#include "formats/file_io_parts.h"
#include "sprtool/c_names.h"
#include "sprtool/tool_files.h"

namespace {

// The folder's last name; on Windows a backslash parts names as well.
std::string baseOf(std::string folder) {
    while (folder.size() > 1 && file_io_parts::splitPath(folder).base.empty()) folder.pop_back();
    // The loop has dropped trailing separators one by one, so "out/hero/" gives "hero". It stops
    // at one character, so a folder that is nothing but a separator is not cut down to an empty
    // string.
    return file_io_parts::splitPath(folder).base;
}

}  // namespace

std::string packageName(const std::string& folder) {
    // The name also has to stand alone as an identifier, which may not begin with a digit: "8bit"
    // becomes "sprites_8bit". An empty part gives plain "sprites", without the underscore.
    const std::string name = identifierPart(baseOf(folder));
    return name.empty() || (name[0] >= '0' && name[0] <= '9') ? "sprites" + std::string(name.empty() ? "" : "_") + name
                                                              : name;
}

// The name goes into JSON, YAML and CMake text without quoting or escaping, so it has to be an
// identifier such as packageName makes.
std::vector<PackageFile> packageFiles(const std::string& folder, const std::string& name) {
    // Shared by library.properties, library.json and idf_component.yml. It stands between double
    // quotes in the last two, so a quote or backslash added here would break them.
    const std::string sentence = "Sprites as C arrays, drawn from flash by sprite_blit.h (made by sprtool carray).";
    // CMakeLists.txt serves three builds, and its branches are tried in order. Only the last calls
    // cmake_minimum_required and project, because ESP-IDF and Zephyr set up the project themselves
    // and just take in the sources. The "cmake: ." in module.yml is relative to the package's
    // folder, and so leads Zephyr to that same file.
    return {
        {inFolder(folder, "library.properties"),
         "name=" + name +
             "\n"
             "version=1.0.0\n"
             "author=sprtool carray\n"
             "maintainer=sprtool carray\n"
             "sentence=" +
             sentence +
             "\n"
             "paragraph=Include " +
             name +
             ".h and draw with sprite_blit(); the arrays are const, in flash on ARM and ESP32.\n"
             "category=Display\n"
             "url=\n"
             "architectures=*\n"
             "includes=" +
             name + ".h\n"},
        {inFolder(folder, "library.json"),
         "{\n"
         "  \"name\": \"" +
             name +
             "\",\n"
             "  \"version\": \"1.0.0\",\n"
             "  \"description\": \"" +
             sentence +
             "\",\n"
             "  \"frameworks\": \"*\",\n"
             "  \"platforms\": \"*\",\n"
             "  \"build\": {\n"
             "    \"srcDir\": \"src\",\n"
             "    \"includeDir\": \"src\"\n"
             "  }\n"
             "}\n"},
        {inFolder(folder, "idf_component.yml"),
         "version: \"1.0.0\"\n"
         "description: \"" +
             sentence + "\"\n"},
        {inFolder(folder, "zephyr/module.yml"), "name: " + name +
                                                    "\n"
                                                    "build:\n"
                                                    "  cmake: .\n"},
        {inFolder(folder, "CMakeLists.txt"), "# The sprites of " + name +
                                                 " (made by sprtool carray) as an ESP-IDF component, a Zephyr\n"
                                                 "# module's library, or a static library for any CMake build.\n"
                                                 "if(ESP_PLATFORM)\n"
                                                 "  idf_component_register(SRCS \"src/" +
                                                 name +
                                                 ".c\" INCLUDE_DIRS \"src\")\n"
                                                 "elseif(COMMAND zephyr_library)\n"
                                                 "  zephyr_library()\n"
                                                 "  zephyr_library_sources(src/" +
                                                 name +
                                                 ".c)\n"
                                                 "  zephyr_include_directories(src)\n"
                                                 "else()\n"
                                                 "  cmake_minimum_required(VERSION 3.13)\n"
                                                 "  project(" +
                                                 name +
                                                 " C)\n"
                                                 "  add_library(" +
                                                 name + " STATIC src/" + name +
                                                 ".c)\n"
                                                 "  target_include_directories(" +
                                                 name +
                                                 " PUBLIC src)\n"
                                                 "endif()\n"},
    };
}
