/*
 * Reads the fields of a PCX header and judges, before pixels are decoded, whether the picture it
 * declares can be taken. Raw bytes become a PcxHeader, from which the declared size, plane line
 * length and palette form are derived. checkPcxHeader builds on checkPcxSize and adds a test of
 * the file's length. Nothing here keeps state, and both checks write `size` only on success.
 */
#include "formats/pcx_header.h"

#include <algorithm>

#include "formats/byte_order.h"

// Reads up to offset 67, so the caller must have at least 68 bytes there.
PcxHeader readPcxHeader(const uint8_t* bytes) {
    PcxHeader header;
    header.manufacturer = bytes[0];
    header.bitsPerPixel = bytes[3];
    header.xMin = readU16(bytes + 4), header.yMin = readU16(bytes + 6);
    header.xMax = readU16(bytes + 8), header.yMax = readU16(bytes + 10);
    header.planes = bytes[65];
    header.bytesPerLine = readU16(bytes + 66);
    return header;
}

// Taken as signed 16 bits: an xMax of 639 gives 640, 65535 gives 0 and 32767 wraps to -32768,
// which checkPcxSize refuses.
PcxSize pcxDeclaredSize(const PcxHeader& header) {
    return PcxSize{static_cast<int16_t>(static_cast<int16_t>(header.xMax) + 1),
                   static_cast<int16_t>(static_cast<int16_t>(header.yMax) + 1)};
}

std::size_t pcxLineBytes(const PcxHeader& header, int width) {
    return std::max<std::size_t>(header.bytesPerLine, static_cast<std::size_t>(width));
}

// The mark alone proves nothing, since a 12 can also be an ordinary code byte.
bool pcxHasPalette(const PcxHeader& header, uint8_t markBeforeLast768) {
    return header.planes == 1 && header.bitsPerPixel == 8 && markBeforeLast768 == 12;
}

bool pcxHasPalette(const uint8_t* header, uint8_t markBeforeLast768) {
    return pcxHasPalette(readPcxHeader(header), markBeforeLast768);
}

PcxError checkPcxSize(const PcxHeader& header, std::size_t capacity, PcxSize& size) {
    const PcxSize declared = pcxDeclaredSize(header);
    const std::string sides = std::to_string(declared.width) + " x " + std::to_string(declared.height);
    // Must precede the casts below, which would turn a negative side into a huge count.
    if (declared.width < 1 || declared.height < 1)
        return {PcxFault::NoPixels, "picture size " + sides + " has no pixels"};
    const std::size_t count = static_cast<std::size_t>(declared.width) * static_cast<std::size_t>(declared.height);
    if (count > capacity)
        return {PcxFault::TooManyPixels, "picture size " + sides + " is " + std::to_string(count) +
                                             " pixels, more than the " + std::to_string(capacity) + " that fit"};
    size = declared;
    return {};
}

PcxError checkPcxHeader(const PcxHeader& header, uint64_t fileBytes, bool palette, std::size_t capacity,
                        PcxSize& size) {
    PcxSize declared;
    if (PcxError refused = checkPcxSize(header, capacity, declared); refused.failed()) return refused;
    const uint64_t planes = palette ? 1 : 3;
    const uint64_t values = planes * pcxLineBytes(header, declared.width) * static_cast<uint64_t>(declared.height);
    // Two bytes give at most 63 values, so 640 x 480 in three planes (921600 values) needs at
    // least 29256. Rounding down keeps this a lower bound; passing it does not prove the data
    // complete.
    const uint64_t leastCodeBytes = values / 63 * 2;
    const uint64_t besideCodes = kPcxHeaderSize + (palette ? 1 + kPcxPaletteBytes : 0);
    if (fileBytes < besideCodes + leastCodeBytes)
        return {PcxFault::FileTooShort, "file is " + std::to_string(fileBytes) + " bytes, too short for the " +
                                            std::to_string(declared.width) + " x " + std::to_string(declared.height) +
                                            " picture its header declares (at least " +
                                            std::to_string(besideCodes + leastCodeBytes) + ")"};
    size = declared;
    return {};
}
