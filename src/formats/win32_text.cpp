/*
 * Converts names and text between UTF-8 and UTF-16 through the system's own calls, and builds long
 * file paths, console output and upper-cased names on that. A conversion runs twice, first to
 * learn the size and then to fill a string of that size; a size of zero or less gives an empty
 * string. Console output keeps an unfinished character in the caller's string from one call to the
 * next, so the same string must be passed again with the following bytes appended.
 */
#include "formats/win32_text.h"

#include <algorithm>
#include <cwchar>
// clang-format off
#include <windows.h>
// clang-format on

std::wstring wideOf(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The explicit size, rather than -1, keeps a terminating zero out of the count, so the
    // result's size is the text's length in UTF-16 units.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

std::string utf8Of(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::string utf8Of(const wchar_t* text) { return utf8Of(text, std::wcslen(text)); }

std::wstring systemPath(const std::string& utf8) {
    std::wstring name = wideOf(utf8);
    // CreateDirectoryW takes the least without the prefix: MAX_PATH less
    // room for an 8.3 name.
    constexpr std::size_t kLongestPlain = MAX_PATH - 12;
    // MAX_PATH is 260, so a name of up to 247 units goes back as given. A name that already has a
    // prefix must not get a second one.
    if (name.size() < kLongestPlain || name.rfind(L"\\\\?\\", 0) == 0 || name.rfind(L"\\\\.\\", 0) == 0) return name;
    // The prefix turns off the system's own clean-up of the name (slashes,
    // "." and ".."), so the full name is made first.
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return name;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(name.c_str(), needed, full.data(), nullptr);
    // On success the length leaves out the terminating zero and so is below needed. A length of
    // needed or more means the full name grew between the two calls and did not fit.
    if (length == 0 || length >= needed) return name;
    full.resize(length);
    // A share such as \\server\art becomes \\?\UNC\server\art: substr(2) drops its two leading
    // backslashes.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace {

// Where a run of UTF-8 may be cut: before a character whose bytes have not
// all come yet.
std::size_t wholeCharacters(const std::string& text) {
    // Three steps back are enough: a UTF-8 character has at most four bytes, so an unfinished one
    // has its first byte among the last three.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // For a text ending in E2 82, back is 2 at E2 and length is 3, so the cut falls before E2
        // and both bytes wait.
        return length > back ? text.size() - back : text.size();
    }
    return text.size();
}

}  // namespace

void writeToConsole(void* console, std::string& pending) {
    const std::size_t end = wholeCharacters(pending);
    const std::wstring text = wideOf(pending.substr(0, end));
    // The text leaves pending before it is written, so a failed write drops it and the next call
    // does not repeat it.
    pending.erase(0, end);
    for (std::size_t done = 0; done < text.size();) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
        // A successful call that wrote nothing must also end the loop, which would otherwise never
        // advance.
        if (!WriteConsoleW(static_cast<HANDLE>(console), text.data() + done, chunk, &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

bool isConsole(void* handle) {
    DWORD mode = 0;
    // GetConsoleMode fails for a file or a pipe, which tells a redirected stream from a console.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(static_cast<HANDLE>(handle), &mode);
}

std::string foldedForWindowsNames(const std::string& utf8) {
    std::wstring name = wideOf(utf8);
    if (name.empty()) return utf8;
    std::wstring upper(name.size(), L'\0');
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                                     upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
    return length > 0 ? utf8Of(upper.data(), static_cast<std::size_t>(length)) : utf8;
}
