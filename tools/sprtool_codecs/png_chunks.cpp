#include "sprtool_codecs/png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// What one read asks for, and the buffer's size unless a chunk needs more.
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
// Consecutive small IDAT chunks are laid end to end up to this much, so
// that the inflater is called once for many of them.
constexpr std::size_t kGatherBytes = std::size_t{64} << 10;
// The largest length a chunk may declare.
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t bigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

std::size_t available(const PngChunkReader& file) { return file.end - file.begin; }

// The next bytes of the file into the buffer's free room; false at its end.
bool readMore(PngChunkReader& file) {
    uint8_t* room = file.buffer.get() + file.end;
    const std::size_t free = file.capacity - file.end;
    const std::vector<uint8_t>& start = *file.start;
    if (file.startUsed < start.size()) {
        const std::size_t n = std::min(free, start.size() - file.startUsed);
        std::memcpy(room, start.data() + file.startUsed, n);
        file.startUsed += n;
        file.end += n;
        return true;
    }
    if (file.sourceEnded || file.more == nullptr || !*file.more) return false;
    const std::size_t n = (*file.more)(room, free);
    if (n == 0) {
        file.sourceEnded = true;
        return false;
    }
    file.end += n;
    return true;
}

// At least `count` unused bytes in the buffer, the buffer grown only as
// bytes arrive (a hostile length takes no memory the file does not fill).
bool ensure(PngChunkReader& file, std::size_t count) {
    if (available(file) >= count) return true;
    if (file.begin > 0) {
        std::memmove(file.buffer.get(), file.buffer.get() + file.begin, available(file));
        file.offset += file.begin;
        file.end -= file.begin;
        file.begin = 0;
    }
    while (file.end < count) {
        if (file.end == file.capacity) {
            const std::size_t grown = std::min(file.capacity * 2, std::max(count, kBufferBytes));
            std::unique_ptr<uint8_t[]> larger(new uint8_t[grown]);
            std::memcpy(larger.get(), file.buffer.get(), file.end);
            file.buffer = std::move(larger);
            file.capacity = grown;
        }
        if (!readMore(file)) return false;
    }
    return true;
}

void use(PngChunkReader& file, std::size_t count) { file.begin += count; }

uint64_t here(const PngChunkReader& file) { return file.offset + file.begin; }

bool endedEarly(const PngChunkReader& file, std::string& error) {
    error = "it ends at byte " + std::to_string(file.offset + file.end) + ", inside the " + describeChunk(file.chunk);
    return false;
}

// The CRC's table, a byte a step, for chunks too short for zlib's crc32 to
// be worth its call (a file of one-byte chunks spent a quarter of its time
// in it).
struct CrcTable {
    uint32_t entries[256];
    constexpr CrcTable() : entries() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};
constexpr CrcTable kCrcTable;
constexpr std::size_t kShortChunkBytes = 32;

// The CRC of `size` bytes after those whose CRC is `crc`.
uint32_t crcAfter(uint32_t crc, const uint8_t* data, std::size_t size) {
    if (size > kShortChunkBytes) return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
    uint32_t c = ~crc;
    for (std::size_t i = 0; i < size; ++i) c = kCrcTable.entries[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

// The CRC of the bytes "IDAT", where every IDAT chunk's starts.
constexpr uint32_t kIdatCrc = [] {
    uint32_t c = 0xFFFFFFFFu;
    for (const char letter : {'I', 'D', 'A', 'T'})
        c = kCrcTable.entries[(c ^ static_cast<uint8_t>(letter)) & 0xFF] ^ (c >> 8);
    return ~c;
}();

// Whether a chunk laid out as in the file (the length field first) has the
// CRC of its type and data in the four bytes after them.
bool crcMatches(const uint8_t* header, uint32_t length) {
    const uint8_t* data = header + 8;
    const uint32_t typeCrc = std::memcmp(header + 4, "IDAT", 4) == 0 ? kIdatCrc : crcAfter(0, header + 4, 4);
    return crcAfter(typeCrc, data, length) == bigEndian(data + length);
}

bool parseHeader(const uint8_t* at, uint64_t offset, PngChunk& chunk, std::string& error) {
    chunk.length = bigEndian(at);
    std::memcpy(chunk.type, at + 4, 4);
    chunk.offset = offset;
    for (const uint8_t c : chunk.type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            error = "the chunk at byte " + std::to_string(offset) + " has no valid type";
            return false;
        }
    if (chunk.length > kMaxChunkLength) {
        error = "the " + describeChunk(chunk) + " says it holds " + std::to_string(chunk.length) +
                " bytes, more than a chunk may";
        return false;
    }
    return true;
}

// Skips what is left of the current chunk: its data unless used, and its
// CRC, read in pieces and not held.
bool skipRest(PngChunkReader& file, std::string& error) {
    if (file.chunkUsed) return true;
    for (uint64_t left = uint64_t{file.chunk.length} + 4; left > 0;) {
        if (available(file) == 0) {
            file.offset += file.end;
            file.begin = file.end = 0;
            if (!readMore(file)) return endedEarly(file, error);
        }
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, available(file)));
        use(file, n);
        left -= n;
    }
    file.chunkUsed = true;
    return true;
}

}  // namespace

bool isChunk(const PngChunk& chunk, const char* type) { return std::memcmp(chunk.type, type, 4) == 0; }

bool isCritical(const PngChunk& chunk) { return (chunk.type[0] & 0x20) == 0; }

std::string describeChunk(const PngChunk& chunk) {
    return std::string(chunk.type, chunk.type + 4) + " chunk at byte " + std::to_string(chunk.offset);
}

PngChunkReader openPngChunks(const std::vector<uint8_t>& start, const codec_module::MoreBytes& more) {
    PngChunkReader file;
    file.start = &start;
    file.more = &more;
    file.buffer.reset(new uint8_t[kBufferBytes]);
    file.capacity = kBufferBytes;
    return file;
}

bool readPngSignature(PngChunkReader& file, std::string& error) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!ensure(file, 8) || std::memcmp(file.buffer.get() + file.begin, kSignature, 8) != 0) {
        error = "it does not start with a PNG's signature";
        return false;
    }
    use(file, 8);
    return nextChunk(file, error);
}

bool nextChunk(PngChunkReader& file, std::string& error) {
    if (!skipRest(file, error)) return false;
    const uint64_t offset = here(file);
    if (!ensure(file, 8)) {
        error = "it ends at byte " + std::to_string(file.offset + file.end) + ", before its IEND chunk";
        return false;
    }
    if (!parseHeader(file.buffer.get() + file.begin, offset, file.chunk, error)) return false;
    use(file, 8);
    file.chunkUsed = false;
    return true;
}

bool chunkData(PngChunkReader& file, const uint8_t*& data, bool& crcRight, std::string& error) {
    const std::size_t length = file.chunk.length;
    // The header is kept before the data so that the CRC runs over both at once.
    file.begin -= 8;
    if (!ensure(file, 8 + length + 4)) {
        use(file, 8);
        return endedEarly(file, error);
    }
    const uint8_t* header = file.buffer.get() + file.begin;
    crcRight = crcMatches(header, file.chunk.length);
    data = header + 8;
    use(file, 8 + length + 4);
    file.chunkUsed = true;
    return true;
}

bool checkedChunkData(PngChunkReader& file, const uint8_t*& data, std::string& error) {
    bool crcRight = false;
    if (!chunkData(file, data, crcRight, error)) return false;
    if (!crcRight) error = "the " + describeChunk(file.chunk) + " fails its CRC check";
    return crcRight;
}

bool nextImageData(PngChunkReader& file, const uint8_t*& data, std::size_t& size, std::string& error) {
    size = 0;
    for (;;) {
        if (file.chunkUsed && !nextChunk(file, error)) return false;
        if (!isChunk(file.chunk, "IDAT")) return true;
        const uint8_t* first = nullptr;
        if (!checkedChunkData(file, first, error)) return false;
        // The data of the whole IDAT chunks that follow in the buffer is
        // moved up behind this one's, over the headers and CRCs between.
        auto* out = const_cast<uint8_t*>(first);
        size = file.chunk.length;
        // Any other chunk, or one not whole in the buffer, is left to nextChunk.
        while (size < kGatherBytes && available(file) >= 12) {
            const uint8_t* at = file.buffer.get() + file.begin;
            const uint32_t length = bigEndian(at);
            if (std::memcmp(at + 4, "IDAT", 4) != 0 || length > available(file) - 12) break;
            file.chunk.length = length;
            file.chunk.offset = here(file);
            if (!crcMatches(at, length)) {
                error = "the " + describeChunk(file.chunk) + " fails its CRC check";
                return false;
            }
            if (length <= kShortChunkBytes) {
                for (uint32_t i = 0; i < length; ++i) out[size + i] = at[8 + i];
            } else {
                std::memmove(out + size, at + 8, length);
            }
            size += length;
            use(file, 12 + std::size_t{length});
        }
        if (size > 0) {
            data = out;
            return true;
        }
    }
}
