/*
 * Carries text between the program's UTF-8 and the UTF-16 of Windows. The command line comes in
 * through windowsArguments, and std::cout and std::cerr go out through a ConsoleBuffer once
 * showStreamsOnConsole has put it in place; text written earlier goes through the streams' former
 * buffers. A failed change of folder is reported through errno, as chdir would. The message boxes
 * appear only when stderrUnseen finds that stderr leads nowhere, and each includes the advice
 * howToStart puts together.
 */
#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "formats/program_text.h"
#include "formats/win32_text.h"
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

std::vector<std::string> windowsArguments() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (words == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8Of(words[i]));
    // CommandLineToArgvW returns the pointers and their strings as one block, so a single
    // LocalFree releases everything, and only after the words are copied.
    LocalFree(words);
    return arguments;
}

namespace {

// A stream buffer that writes to a console window: UTF-8 in, UTF-16 out,
// a character never split between two writes.
class ConsoleBuffer : public std::streambuf {
public:
    explicit ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    // No put area is ever set, so each character written singly arrives here. A call with eof
    // brings no character, and the answer must then differ from eof, which would mean failure.
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        if (c == '\n' || pending_.size() >= kBatch) writeOut();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        // Only the new text is searched for a newline, since an earlier one caused a write when it
        // came. The size test counts what was already waiting: 4000 bytes held and 100 more
        // without a newline make 4100, past kBatch, and are written.
        if (pending_.size() >= kBatch || std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr)
            writeOut();
        return count;
    }
    // std::flush and std::endl end up here, so a prompt without a newline still shows. std::cerr
    // flushes after each output, so its text does not wait for a full batch.
    int sync() override {
        writeOut();
        return 0;
    }

private:
    static constexpr std::size_t kBatch = 4096;

    void writeOut() { writeToConsole(console_, pending_); }

    HANDLE console_;
    std::string pending_;
};

HANDLE consoleOf(DWORD which) {
    const HANDLE stream = GetStdHandle(which);
    // Null stands for a redirected stream as well as a missing one; showStreamsOnConsole then
    // leaves that stream's buffer as it was.
    return isConsole(stream) ? stream : nullptr;
}

}  // namespace

void showStreamsOnConsole() {
    // Each stream keeps its buffer for the rest of the program, past the
    // destructors of static objects that may still write to it.
    if (const HANDLE out = consoleOf(STD_OUTPUT_HANDLE)) {
        // What the old buffer still holds must go out before the swap, or it would appear after
        // later text.
        std::cout.flush();
        std::cout.rdbuf(new ConsoleBuffer(out));
    }
    if (const HANDLE err = consoleOf(STD_ERROR_HANDLE)) {
        std::cerr.flush();
        std::cerr.rdbuf(new ConsoleBuffer(err));
    }
}

bool enterWindowsFolder(const std::string& folder) {
    if (SetCurrentDirectoryW(systemPath(folder).c_str())) return true;
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: errno = ENOENT; break;
        case ERROR_DIRECTORY: errno = ENOTDIR; break;
        case ERROR_ACCESS_DENIED: errno = EACCES; break;
        case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
        default: errno = EINVAL; break;
    }
    return false;
}

namespace {

// Nothing shows what the program writes to stderr: no console (console.cpp
// attaches to the prompt's when there is one) and no file or pipe.
bool stderrUnseen() {
    if (GetConsoleWindow() != nullptr) return false;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // GetFileType also answers FILE_TYPE_UNKNOWN when it fails, so a stale handle counts as
    // unseen, while a file or pipe has a known type and keeps the box away.
    return err == nullptr || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN;
}

// The folder the program's file is in, ending in '\\'; empty when unknown.
std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A path that does not fit is cut and the buffer's size is returned, so only a smaller
        // length proves the path whole.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Doubling from MAX_PATH, 260, passes 16640 and reaches 33280; if the path does not fit
        // even there, the folder counts as unknown.
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// How to start the editor on a folder of pictures, and on the demo.
std::wstring howToStart() {
    std::wstring text =
        L"To work on a folder of pictures, drag the folder onto sprcut.exe, or give it at a command prompt:\n"
        L"    sprcut \"C:\\Users\\me\\Pictures\\sprites\"\n\n";
    const std::wstring beside = programFolder();
    // An empty folder must be ruled out first, or the relative name would be looked up in the
    // working folder. A ready demo is preferred to the program that makes one, and with neither
    // present the text mentions no demo.
    if (!beside.empty() && isFile(beside + L"demo\\0.pcx"))
        text += L"To try it, drag the demo folder onto sprcut.exe:\n    " + beside + L"demo\n\n";
    else if (!beside.empty() && isFile(beside + L"make_demo.exe"))
        text += L"To try it, make a demo folder at a command prompt:\n    \"" + beside +
                L"make_demo.exe\" \"%USERPROFILE%\\sprcut demo\"\n\n";
    return text +
           L"sprtool.exe topcx turns PNG, BMP, GIF, JPEG and TGA pictures into PCX; README-windows.txt "
           L"tells more.";
}

}  // namespace

void explainEmptyStartInBox(const std::string& folder) {
    // Tested before anything else, so that a start from a prompt or with stderr piped does not
    // stop to wait for a click.
    if (!stderrUnseen()) return;
    const std::wstring text = L"sprcut found no picture to show in\n\n    " + wideOf(folder) +
                              L"\n\nIt opens 0.pcx in the folder it starts in (a PCX picture, 24-bit or 8-bit "
                              L"with a palette); F3 and F4 then go to 1.PCX ... 100.PCX.\n\n" +
                              howToStart() + L"\n\nBehind this box the screen stays black: Escape leaves sprcut.";
    // Owned by the editor's window, which takes the keys again after OK.
    MessageBoxW(GetActiveWindow(), text.c_str(), L"sprcut: no picture to show",
                MB_OK | MB_ICONINFORMATION | MB_TOPMOST | MB_SETFOREGROUND);
}

void explainRefusedFolderInBox(const std::string& line) {
    if (!stderrUnseen()) return;
    const std::wstring text = wideOf(line) +
                              L"\n\nsprcut works on a folder of pictures: one that is there, not a picture file.\n\n" +
                              howToStart();
    MessageBoxW(nullptr, text.c_str(), L"sprcut: cannot start", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void explainRefusedCommandLineInBox(const std::string& line, const std::string& usage) {
    if (!stderrUnseen()) return;
    const std::wstring text = wideOf(line) + L"\n\n" + wideOf(usage) + L"\n" + howToStart();
    MessageBoxW(nullptr, text.c_str(), L"sprcut: cannot start", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}
