#include "sprtool_codecs/jpeg_rows.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <csetjmp>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the decoding function with the message kept.
struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool tooManyScans;
};

void failJpeg(j_common_ptr info) {
    auto* failure = reinterpret_cast<JpegFailure*>(info->err);
    (*info->err->format_message)(info, failure->message);
    std::longjmp(failure->back, 1);
}

void quietJpeg(j_common_ptr, int) {}  // warnings (garbage bytes and the like) are not errors

struct ScanLimit {
    jpeg_progress_mgr manager;
    JpegFailure* failure;
};

// Called as the library works through a file; a progressive file with
// more scans than any real one is stopped here.
void countScans(j_common_ptr info) {
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= kMaxJpegScans) return;
    limit->failure->tooManyScans = true;
    std::longjmp(limit->failure->back, 1);
}

// The part that may be jumped out of holds no object with a destructor:
// everything it fills is made by the caller.
bool decodeInto(jpeg_decompress_struct& info, JpegFailure& failure, ScanLimit& scans, const std::vector<uint8_t>& bytes,
                std::size_t memoryLimit, int width, int height, std::vector<uint8_t>& line,
                const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                std::string& error) {
    if (setjmp(failure.back) != 0) {
        error = failure.tooManyScans ? "the JPEG has more than " + std::to_string(kMaxJpegScans) + " scans"
                                     : std::string("the JPEG cannot be decoded: ") + failure.message;
        return false;
    }
    jpeg_create_decompress(&info);
    // Beyond this the library would need a backing store, which it does
    // not have: it fails instead of taking more memory.
    info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    info.progress = &scans.manager;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width != static_cast<JDIMENSION>(width) || info.image_height != static_cast<JDIMENSION>(height)) {
        error = "the JPEG header says " + std::to_string(width) + " x " + std::to_string(height) +
                " but it decodes as " + std::to_string(info.image_width) + " x " + std::to_string(info.image_height);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    line.resize(static_cast<std::size_t>(width) * 4);
    begin(false);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {line.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            error = "the JPEG's data ends early";
            return false;
        }
        if (!row(y, line.data())) {
            jpeg_abort_decompress(&info);  // the rest is not needed
            return true;
        }
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool decodeJpegRows(const std::vector<uint8_t>& bytes, int width, int height, std::size_t marginBytes,
                    const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                    std::string& error) {
    jpeg_decompress_struct info{};
    JpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = failJpeg;
    failure.manager.emit_message = quietJpeg;
    ScanLimit scans{};
    scans.manager.progress_monitor = countScans;
    scans.failure = &failure;
    // The coefficients of a progressive file take about six bytes a pixel.
    const std::size_t memoryLimit =
        marginBytes + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 8;
    std::vector<uint8_t> line;
    const bool ok = decodeInto(info, failure, scans, bytes, memoryLimit, width, height, line, begin, row, error);
    jpeg_destroy_decompress(&info);
    return ok;
}
