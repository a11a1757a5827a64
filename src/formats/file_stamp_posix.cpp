/*
 * Fills a FileStamp from one stat call, which follows symbolic links to the file itself.
 */
#include <sys/stat.h>

#include "formats/file_stamp.h"

namespace {

int64_t nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; }

}  // namespace

FileStamp stampOf(const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    // Any failure, not just a missing file, gives the default stamp, so such stamps compare equal.
    if (stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.written = nanoseconds(st.st_mtim);
    stamp.changed = nanoseconds(st.st_ctim);
    stamp.volume = static_cast<uint64_t>(st.st_dev);
    stamp.index = static_cast<uint64_t>(st.st_ino);
    return stamp;
}
