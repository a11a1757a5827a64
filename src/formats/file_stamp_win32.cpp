// clang-format off
#include <windows.h>
// clang-format on

#include "formats/file_stamp.h"
#include "formats/win32_text.h"

namespace {

// Joins the halves into one count of 100-nanosecond units; the high half is widened first, as the
// shift needs 64 bits.
int64_t ticks(const FILETIME& time) {
    return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

}  // namespace

FileStamp stampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (!GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) return stamp;
    stamp.exists = true;
    stamp.size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    stamp.written = ticks(data.ftLastWriteTime);
    stamp.changed = ticks(data.ftCreationTime);
    // This call reports no volume or file index, so both stay 0.
    return stamp;
}
