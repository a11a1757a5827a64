#include "editor/picture.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/picture_view.h"
#include "editor/report.h"
#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/pcx.h"

namespace {

constexpr std::size_t kPaletteTail = 1 + kPcxPaletteBytes;  // the mark and the colours

std::string mebibytes(std::size_t bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

ReadResult decodeWhole(const std::vector<uint8_t>& bytes, std::size_t capacity, PcxSize& size, std::string& error) {
    Editor& editor = currentEditor();
    return decodePcx(bytes.data(), bytes.size(), editor.pixelFormat, spareImageBuffer(), capacity, size, error)
               ? ReadResult::Ok
               : ReadResult::Failed;
}

// Why the spare buffer could not be made to hold `pixels` for `what`,
// and the ways out.
std::string memoryRefusal(const std::string& what, std::size_t pixels) {
    Editor& editor = currentEditor();
    std::string text = "not enough memory for " + what + " (" + mebibytes(pixels * sizeof(Pixel16));
    if (editor.imageWidth <= 0) return text + "); close other programs, or cut the sheet into smaller pictures";
    const std::size_t shown = editor.imageBuffers[editor.currentImage].size() * sizeof(Pixel16);
    text += " beside the " + mebibytes(shown) + " of the picture shown); the picture shown stays";
    if (shown > kImageCapacity * sizeof(Pixel16)) text += "; a smaller picture read first gives its memory back";
    return text + "; close other programs, or cut the sheet into smaller pictures";
}

// A picture of a screen's worth, read whole and decoded into the spare
// buffer, as the plain editor reads every picture.
ReadResult readScreenPicture(const std::string& name, PcxSize& size, std::string& error) {
    std::vector<uint8_t> bytes;
    const ReadResult read = readWholeFile(name, kMaxFileBytes, bytes, error);
    if (read != ReadResult::Ok) return read;
    if (!growSpareImageBuffer(kImageCapacity)) {
        error = memoryRefusal("its pixels", kImageCapacity);
        return ReadResult::Failed;
    }
    return decodeWhole(bytes, kImageCapacity, size, error);
}

// A picture shown as a large one is checked against its file and the
// limits by its header, then decoded straight into the spare buffer, made
// as large as the header says first, and read in pieces, so that the file
// is never held whole beside two pictures. A palette picture, whose
// colours come at the end of the file, is read whole.
ReadResult readLargePicture(FileReader& file, const uint8_t* header, const PcxHeader& pcx, bool palette, PcxSize& size,
                            std::string& error) {
    PcxSize declared;
    if (PcxError refused = checkPcxHeader(pcx, file.size, palette, kLargestPicturePixels, declared); refused.failed()) {
        error = std::move(refused.text);
        if (refused.fault == PcxFault::TooManyPixels)
            error += " (" + std::to_string(kLargestPictureSide) + " x " + std::to_string(kLargestPictureSide) +
                     " at most: cut the sheet into pictures of that size)";
        return ReadResult::Failed;
    }
    const std::size_t pixels = static_cast<std::size_t>(declared.width) * static_cast<std::size_t>(declared.height);
    if (!growSpareImageBuffer(std::max(pixels, kImageCapacity))) {
        error = memoryRefusal(
            "its " + std::to_string(declared.width) + " x " + std::to_string(declared.height) + " pixels", pixels);
        return ReadResult::Failed;
    }
    if (palette) {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(file.size));
        if (!readFileAt(file, 0, bytes.data(), bytes.size())) {
            error = "cannot read";
            return ReadResult::Failed;
        }
        return decodeWhole(bytes, pixels, size, error);
    }
    Editor& editor = currentEditor();
    const PcxBytes more = [&](uint8_t* buffer, std::size_t room) { return readFilePiece(file, buffer, room); };
    return decodePcxInPieces(header, more, editor.pixelFormat, spareImageBuffer(), pixels, size, error)
               ? ReadResult::Ok
               : ReadResult::Failed;
}

// The file is opened once and its header read as its first piece; the
// header decides the way: a picture the screen's buffer holds is read as
// the plain editor reads it, unless large pictures are on.
ReadResult readPicture(const std::string& name, PcxSize& size, std::string& error) {
    Editor& editor = currentEditor();
    FileReader file;
    const ReadResult opened = openFileReader(name, kMaxLargePictureFileBytes, file, error);
    if (opened == ReadResult::Missing) return opened;
    // What cannot be opened is refused as the plain editor refuses it.
    if (opened == ReadResult::Failed)
        return editor.settings.largePictures ? opened : readScreenPicture(name, size, error);
    uint8_t header[kPcxHeaderSize] = {};
    uint8_t mark = 0;
    const bool hasHeader = readFilePiece(file, header, kPcxHeaderSize) == kPcxHeaderSize;
    const PcxHeader pcx = readPcxHeader(header);
    const PcxSize declared = pcxDeclaredSize(pcx);
    const bool beyondScreenBuffer =
        hasHeader && declared.width > 0 && declared.height > 0 &&
        static_cast<std::size_t>(declared.width) * static_cast<std::size_t>(declared.height) > kImageCapacity;
    if (!hasHeader || (!editor.settings.largePictures && !beyondScreenBuffer)) {
        const ReadResult read = readScreenPicture(name, size, error);
        // Only the file's length stands in the way: --large reads longer files.
        if (read == ReadResult::Failed && !editor.settings.largePictures && file.size > kMaxFileBytes)
            error += " (sprcut --large reads picture files of up to " + mebibytes(kMaxLargePictureFileBytes) + ")";
        return read;
    }
    const bool palette = file.size >= kPcxHeaderSize + kPaletteTail &&
                         readFileAt(file, file.size - kPaletteTail, &mark, 1) && pcxHasPalette(pcx, mark);
    return readLargePicture(file, header, pcx, palette, size, error);
}

// Places a picture that decoded whole: centred, with the initial box.
void placeNewPicture(const PcxSize& size) {
    Editor& editor = currentEditor();
    editor.imageWidth = size.width;
    editor.imageHeight = size.height;
    editor.imageLeft = static_cast<int16_t>((kFrameWidth - size.width) / 2);
    editor.imageTop = static_cast<int16_t>((kFrameHeight - size.height) / 2);
    editor.boxWidth = static_cast<int16_t>(size.width / 2);
    editor.boxHeight = static_cast<int16_t>(size.height / 2);
    editor.boxX = static_cast<int16_t>(editor.imageLeft + editor.boxWidth / 2);
    editor.boxY = static_cast<int16_t>(editor.imageTop + editor.boxHeight / 2);
    // A large one larger than the screen starts with the box, a screen's
    // worth at most, in its middle and the view on it.
    if (largeView() && (size.width > kFrameWidth || size.height > kFrameHeight)) {
        editor.boxWidth = static_cast<int16_t>(std::min(size.width / 2, kFrameWidth / 2));
        editor.boxHeight = static_cast<int16_t>(std::min(size.height / 2, kFrameHeight / 2));
        editor.boxX = static_cast<int16_t>(editor.imageLeft + (size.width - editor.boxWidth) / 2);
        editor.boxY = static_cast<int16_t>(editor.imageTop + (size.height - editor.boxHeight) / 2);
        followBox();
    }
}

}  // namespace

void loadPicture(const char* path) {
    Editor& editor = currentEditor();
    std::snprintf(editor.imageFileName, sizeof editor.imageFileName, "%d.PCX", editor.imageNumber);
    std::string name, error;
    PcxSize size;
    ReadResult read = ReadResult::Failed;
    try {
        // The path may be imageFileName itself, which now names the new number.
        name = resolveNameIgnoringCase(path);
        read = readPicture(name, size, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory to read it; the picture shown stays";
    }
    if (read != ReadResult::Ok) releaseLargeSpareImageBuffer();
    if (read == ReadResult::Missing) return;
    if (read == ReadResult::Failed) {
        reportProblem((name.empty() ? std::string(path) : name) + ": picture not read: " + error);
        return;
    }
    swapImageBuffers();
    placeNewPicture(size);
    if (static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) > kImageCapacity)
        reportProblem(name + " is " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                      ", larger than the 640 x 480 screen: the view follows the box, the panel shows it in picture "
                      "pixels, O shows the whole picture");
}
