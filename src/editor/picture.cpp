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

namespace {

ReadResult decodeWhole(const std::vector<uint8_t>& bytes, std::size_t capacity, PcxSize& size, std::string& error) {
    Editor& editor = currentEditor();
    return decodePcx(bytes.data(), bytes.size(), editor.pixelFormat, spareImageBuffer(), capacity, size, error)
               ? ReadResult::Ok
               : ReadResult::Failed;
}

// A picture of a screen's worth, read whole and decoded into the spare
// buffer.
ReadResult readScreenPicture(const std::string& name, PcxSize& size, std::string& error) {
    std::vector<uint8_t> bytes;
    const ReadResult read = readWholeFile(name, kMaxFileBytes, bytes, error);
    return read == ReadResult::Ok ? decodeWhole(bytes, kImageCapacity, size, error) : read;
}

// A large picture is decoded straight into the spare buffer, made as large
// as its header says first, and read in pieces, so that the file is never
// held whole beside two pictures. A palette picture, whose colours come at
// the end of the file, is read whole.
ReadResult readLargePicture(const std::string& name, PcxSize& size, std::string& error) {
    Editor& editor = currentEditor();
    FileReader file;
    const ReadResult opened = openFileReader(name, kMaxLargePictureFileBytes, file, error);
    if (opened != ReadResult::Ok) return opened;
    // The header comes first; the pieces go on after it.
    uint8_t header[kPcxHeaderSize] = {};
    uint8_t mark = 0;
    const bool hasHeader = readFilePiece(file, header, kPcxHeaderSize) == kPcxHeaderSize;
    const bool palette = hasHeader && file.size >= kPcxHeaderSize + 769 &&
                         readFileAt(file, file.size - 769, &mark, 1) && pcxHasPalette(header, mark);
    if (hasHeader) {
        const long width = static_cast<int16_t>(header[8] | (header[9] << 8)) + 1L;
        const long height = static_cast<int16_t>(header[10] | (header[11] << 8)) + 1L;
        if (width > 0 && height > 0 && static_cast<std::size_t>(width * height) <= pictureCapacity())
            growSpareImageBuffer(static_cast<std::size_t>(width * height));
    }
    const std::size_t capacity = std::min(pictureCapacity(), editor.imageBuffers[1 - editor.currentImage].size());
    if (!hasHeader || palette) {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(file.size));
        if (!readFileAt(file, 0, bytes.data(), bytes.size())) {
            error = "cannot read";
            return ReadResult::Failed;
        }
        return decodeWhole(bytes, capacity, size, error);
    }
    const PcxBytes more = [&](uint8_t* buffer, std::size_t room) { return readFilePiece(file, buffer, room); };
    return decodePcxInPieces(header, more, editor.pixelFormat, spareImageBuffer(), capacity, size, error)
               ? ReadResult::Ok
               : ReadResult::Failed;
}

}  // namespace

void loadPicture(const char* path) {
    Editor& editor = currentEditor();
    std::snprintf(editor.imageFileName, sizeof editor.imageFileName, "%d.PCX", editor.imageNumber);
    // The path may be imageFileName itself, which now names the new number.
    const std::string name = resolveNameIgnoringCase(path);

    std::string error;
    PcxSize size;
    const ReadResult read =
        editorSettings.largePictures ? readLargePicture(name, size, error) : readScreenPicture(name, size, error);
    if (read == ReadResult::Missing) return;
    if (read == ReadResult::Failed) {
        if (!editorSettings.largePictures && size.width == 0 && error.find("more than the") != std::string::npos)
            error += " (sprcut --large reads pictures up to 8192 x 8192)";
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
    // A picture larger than the screen starts with the box, a screen's
    // worth at most, in its middle and the view on it.
    if (editorSettings.largePictures && (size.width > kFrameWidth || size.height > kFrameHeight)) {
        editor.boxWidth = static_cast<int16_t>(std::min(size.width / 2, kFrameWidth / 2));
        editor.boxHeight = static_cast<int16_t>(std::min(size.height / 2, kFrameHeight / 2));
        editor.boxX = static_cast<int16_t>(editor.imageLeft + (size.width - editor.boxWidth) / 2);
        editor.boxY = static_cast<int16_t>(editor.imageTop + (size.height - editor.boxHeight) / 2);
        followBox();
    }
}
