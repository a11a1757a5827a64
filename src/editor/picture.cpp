#include "editor/picture.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/picture_view.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "formats/pcx.h"

void loadPicture(const char* path) {
    std::snprintf(editor.imageFileName, sizeof editor.imageFileName, "%d.PCX", editor.imageNumber);
    // The path may be imageFileName itself, which now names the new number.
    const std::string name = resolveNameIgnoringCase(path);

    std::vector<uint8_t> bytes;
    std::string error;
    const bool large = editorSettings.largePictures;
    const ReadResult read = readWholeFile(name, large ? kMaxLargePictureFileBytes : kMaxFileBytes, bytes, error);
    if (read == ReadResult::Missing) return;
    // A large picture is decoded straight into the spare buffer, made as
    // large as its header says (within the capacity) first.
    const std::size_t capacity = pictureCapacity();
    if (large && read == ReadResult::Ok && bytes.size() >= kPcxHeaderSize) {
        const long width = static_cast<int16_t>(bytes[8] | (bytes[9] << 8)) + 1L;
        const long height = static_cast<int16_t>(bytes[10] | (bytes[11] << 8)) + 1L;
        if (width > 0 && height > 0 && static_cast<std::size_t>(width * height) <= capacity)
            growSpareImageBuffer(static_cast<std::size_t>(width * height));
    }
    PcxSize size;
    if (read == ReadResult::Failed ||
        !decodePcx(bytes.data(), bytes.size(), editor.pixelFormat, spareImageBuffer(),
                   std::min(capacity, editor.imageBuffers[1 - editor.currentImage].size()), size, error)) {
        if (!large && size.width == 0 && error.find("more than the") != std::string::npos)
            error += " (sprcut --large reads pictures up to 8192 x 8192)";
        reportProblem(name + ": picture not read: " + error);
        return;
    }
    bytes = {};
    swapImageBuffers();
    editor.imageWidth = size.width;
    editor.imageHeight = size.height;
    editor.imageLeft = static_cast<int16_t>((kFrameWidth - size.width) / 2);
    editor.imageTop = static_cast<int16_t>((kFrameHeight - size.height) / 2);
    editor.boxWidth = static_cast<int16_t>(size.width / 2);
    editor.boxHeight = static_cast<int16_t>(size.height / 2);
    editor.boxX = static_cast<int16_t>(editor.imageLeft + editor.boxWidth / 2);
    editor.boxY = static_cast<int16_t>(editor.imageTop + editor.boxHeight / 2);
    // A picture larger than the screen starts with the box, a screen's
    // worth at most, in its middle and the view on it.
    if (large && (size.width > kFrameWidth || size.height > kFrameHeight)) {
        editor.boxWidth = static_cast<int16_t>(std::min(size.width / 2, kFrameWidth / 2));
        editor.boxHeight = static_cast<int16_t>(std::min(size.height / 2, kFrameHeight / 2));
        editor.boxX = static_cast<int16_t>(editor.imageLeft + (size.width - editor.boxWidth) / 2);
        editor.boxY = static_cast<int16_t>(editor.imageTop + (size.height - editor.boxHeight) / 2);
        followBox();
    }
}
