#pragma once
// What a picture file says of itself before it is decoded: its kind and its
// declared size, so that a decoder is never asked to allocate for a size
// the caller would refuse anyway.
#include <cstddef>
#include <cstdint>
#include <string>

struct PictureHeader {
    std::string type;  // "PNG", "BMP", "GIF", "JPG", "PCX", "TGA"
    long width = 0;    // the picture a decoder gives: for a GIF, its first image
    long height = 0;
    // The largest width and height of any image a decoder may make for the
    // file (a GIF's later images may be larger than its first).
    long largestWidth = 0;
    long largestHeight = 0;
    bool arithmeticCoded = false;  // a JPEG whose frame is arithmetic-coded, not Huffman-coded
};

// Reads the kind and size from the first bytes of a picture file. TGA has
// no signature and is recognised by `fileName` ending in ".tga". False with
// the reason when the kind is not one of these, the header is cut short, or
// the file is too short to hold the pixels it declares (uncompressed BMP
// and TGA, run-coded TGA at its densest).
bool readPictureHeader(const uint8_t* data, std::size_t size, const std::string& fileName, PictureHeader& header,
                       std::string& error);
