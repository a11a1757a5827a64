#pragma once
// A PCX file's 128-byte header, read in one place for every reader: the
// decoders, the editor's choice of how to read a picture, and sprtool's
// checks before memory is taken. A refusal comes as a value whose kind
// says what was wrong, beside the words that say it to a person.
#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kPcxHeaderSize = 128;
// The first byte of every PCX file.
constexpr uint8_t kPcxManufacturer = 10;
// A palette picture ends with the byte 12 and its 256 colours.
constexpr std::size_t kPcxPaletteBytes = 768;

struct PcxSize {
    int16_t width = 0;
    int16_t height = 0;
};

// The fields any reader here uses, as the header stores them.
struct PcxHeader {
    uint8_t manufacturer = 0;  // kPcxManufacturer in a PCX file
    uint8_t bitsPerPixel = 0;  // of each plane
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint8_t planes = 0;
    uint16_t bytesPerLine = 0;
};

// Reads the first kPcxHeaderSize bytes at `bytes`.
PcxHeader readPcxHeader(const uint8_t* bytes);

// The size the decoders give: Xmax + 1 by Ymax + 1 in 16-bit arithmetic
// (Xmin and Ymin are not read, as the editor has never read them); a side
// below 1 means no pixels.
PcxSize pcxDeclaredSize(const PcxHeader& header);
// The bytes of each plane line as decoded: BytesPerLine, or the width when
// it says fewer.
std::size_t pcxLineBytes(const PcxHeader& header, int width);
// One plane of 8 bits and the mark 12 before the last 768 bytes: the file
// is a palette picture, as the decoders decide.
bool pcxHasPalette(const PcxHeader& header, uint8_t markBeforeLast768);
bool pcxHasPalette(const uint8_t* header, uint8_t markBeforeLast768);

enum class PcxFault {
    None,
    HeaderCutShort,  // fewer bytes than the header
    NoPixels,        // a side below 1
    TooManyPixels,   // more pixels than the reader holds
    FileTooShort,    // too few bytes for the codes of the pixels declared
};
struct PcxError {
    PcxFault fault = PcxFault::None;
    std::string text;  // what to tell the user; empty with PcxFault::None
    bool failed() const { return fault != PcxFault::None; }
};

// The declared size, checked as the decoders check it: at least one pixel,
// at most `capacity`.
PcxError checkPcxSize(const PcxHeader& header, std::size_t capacity, PcxSize& size);
// The same, and against a file of `fileBytes`: a code gives at most 63
// values for two bytes, so a file too short to hold the codes of every
// plane line is refused here, before memory is taken for its pixels.
// `palette` as pcxHasPalette found it.
PcxError checkPcxHeader(const PcxHeader& header, uint64_t fileBytes, bool palette, std::size_t capacity, PcxSize& size);
