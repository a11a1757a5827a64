#include "editor/picture.h"

#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "formats/pcx.h"

void loadPicture(const char* path) {
    std::snprintf(editor.imageFileName, sizeof editor.imageFileName, "%d.PCX", editor.imageNumber);
    // The path may be imageFileName itself, which now names the new number.
    const std::string name = resolveNameIgnoringCase(path);

    std::vector<uint8_t> bytes;
    std::string error;
    const ReadResult read = readWholeFile(name, kMaxFileBytes, bytes, error);
    if (read == ReadResult::Missing) return;
    PcxSize size;
    if (read == ReadResult::Failed ||
        !decodePcx(bytes.data(), bytes.size(), editor.pixelFormat, spareImageBuffer(), kImageCapacity, size, error)) {
        reportProblem(name + ": picture not read: " + error);
        return;
    }
    swapImageBuffers();
    editor.imageWidth = size.width;
    editor.imageHeight = size.height;
    editor.imageLeft = static_cast<int16_t>((kFrameWidth - size.width) / 2);
    editor.imageTop = static_cast<int16_t>((kFrameHeight - size.height) / 2);
    editor.boxWidth = static_cast<int16_t>(size.width / 2);
    editor.boxHeight = static_cast<int16_t>(size.height / 2);
    editor.boxX = static_cast<int16_t>(editor.imageLeft + editor.boxWidth / 2);
    editor.boxY = static_cast<int16_t>(editor.imageTop + editor.boxHeight / 2);
}
