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
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        pending_.push_back(traits_type::to_char_type(c));
        if (c == '\n' || pending_.size() >= kBatch) writeOut();
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        pending_.append(text, static_cast<std::size_t>(count));
        if (pending_.size() >= kBatch || std::memchr(text, '\n', static_cast<std::size_t>(count)) != nullptr)
            writeOut();
        return count;
    }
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
    return isConsole(stream) ? stream : nullptr;
}

}  // namespace

void showStreamsOnConsole() {
    // Each stream keeps its buffer for the rest of the program, past the
    // destructors of static objects that may still write to it.
    if (const HANDLE out = consoleOf(STD_OUTPUT_HANDLE)) {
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
