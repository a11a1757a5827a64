#pragma once
// Little-endian 16-bit words, as both file formats store them.
#include <cstdint>

inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Writes v's low 16 bits at p; returns the byte after them.
inline uint8_t* putU16(uint8_t* p, unsigned v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    return p + 2;
}
