#include "formats/windows_names.h"

#include <cstring>

namespace {

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool isDevice(const std::string& stem) {
    static const char* const kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : kNames)
        if (stem == name) return true;
    if (stem.size() < 4 || (stem.compare(0, 3, "COM") != 0 && stem.compare(0, 3, "LPT") != 0)) return false;
    const std::string number = stem.substr(3);
    if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
    // U+00B9, U+00B2 and U+00B3 in UTF-8.
    return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

std::string windowsNameProblem(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "";
    if (name.back() == '.' || name.back() == ' ') return "ends in a dot or a space, which Windows drops";
    // The system takes what comes before the first dot (or colon), spaces
    // at its end dropped, as the name of a device.
    std::string stem = upperAscii(name.substr(0, name.find_first_of(".:")));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (!isDevice(stem)) return "";
    if (stem == "NUL" && upperAscii(name) == "NUL") return "";
    return "is a device name on Windows";
}
