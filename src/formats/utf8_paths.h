#pragma once
// std::filesystem paths from and to the program's names, which are UTF-8
// on both systems. A path made from a std::string, or turned back into
// one, goes through the C runtime's narrow code page on Windows: a Korean
// name became another name there (each byte a character of its own).
#include <filesystem>
#include <string>

inline std::filesystem::path pathOfUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The same with '/' between the parts, on both systems.
inline std::string genericUtf8OfPath(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}
