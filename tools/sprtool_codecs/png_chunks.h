#pragma once
// A PNG's file read chunk by chunk through a buffer of its own, in reads of
// up to the buffer's size whatever the chunks' sizes, so that image data in
// a million one-byte chunks costs about what the same data in a few large
// ones does.
//
// The rule this reader keeps: the data of a chunk is given out only once
// its CRC has been checked, over all of it. A chunk larger than the buffer
// is therefore held whole before any of it is used (the buffer grows as
// its bytes arrive, never ahead of them); the writers in use make chunks of
// 8 to 64 KiB, and ours of 64 KiB.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sprtool_codecs/codec_module.h"

struct PngChunk {
    uint32_t length = 0;
    uint8_t type[4] = {};
    uint64_t offset = 0;  // of its length field in the file, for messages
};

bool isChunk(const PngChunk& chunk, const char* type);
// An upper-case first letter marks a chunk a decoder may not skip.
bool isCritical(const PngChunk& chunk);
// "IDAT at byte 1234", for messages.
std::string describeChunk(const PngChunk& chunk);

struct PngChunkReader {
    // Where the bytes come from: `start` first, then `more`, if any.
    const std::vector<uint8_t>* start = nullptr;
    const codec_module::MoreBytes* more = nullptr;
    std::size_t startUsed = 0;
    bool sourceEnded = false;

    std::unique_ptr<uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t begin = 0, end = 0;  // the bytes read and not yet used
    uint64_t offset = 0;             // of buffer[0] in the file

    // The chunk whose header was read last, and whether its data and CRC
    // have been used since.
    PngChunk chunk;
    bool chunkUsed = true;
};

// Reads `start` and, with `more`, the rest of the file after it.
PngChunkReader openPngChunks(const std::vector<uint8_t>& start, const codec_module::MoreBytes& more);

// Checks the 8-byte signature and reads the first chunk's header.
bool readPngSignature(PngChunkReader& file, std::string& error);
// Reads the next chunk's header into file.chunk, the current one's data
// skipped unless it was used.
bool nextChunk(PngChunkReader& file, std::string& error);
// The current chunk's data, valid until the next call on `file`; false
// when the file ends before its CRC. `crcRight` says whether it passed.
bool chunkData(PngChunkReader& file, const uint8_t*& data, bool& crcRight, std::string& error);
// The same for a chunk that may not be used unless it passes its CRC check:
// false, with the reason, when it fails it.
bool checkedChunkData(PngChunkReader& file, const uint8_t*& data, std::string& error);
// The data of the IDAT chunks from the current one on, each checked: one or
// more whole consecutive chunks a call, laid end to end in the buffer and
// valid until the next call. Size 0 once the chunk reached is not an IDAT
// (it is then file.chunk, its data unread).
bool nextImageData(PngChunkReader& file, const uint8_t*& data, std::size_t& size, std::string& error);
