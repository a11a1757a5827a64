// Writes the fuzzers' seed corpora: small files made by the project's own
// writers, and the malformed cases the tests use.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/demo_pictures.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

void write(const std::string& path, const Bytes& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// xmax and ymax are the last column and row, so the picture is one larger each way: (2, 1) makes 3
// x 2. Each 16-bit field is stored low byte first.
Bytes pcxHeader(int xmax, int ymax, int bytesPerLine) {
    Bytes h(128, 0);
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8, h[65] = 3;
    h[8] = uint8_t(xmax), h[9] = uint8_t(xmax >> 8), h[10] = uint8_t(ymax), h[11] = uint8_t(ymax >> 8);
    h[66] = uint8_t(bytesPerLine), h[67] = uint8_t(bytesPerLine >> 8);
    return h;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const std::string root = argv[1];
    // The root comes first because mkdir makes one level at a time. Its result is not looked at,
    // so folders left by an earlier run do no harm.
    for (const char* name : {"", "/pcx", "/sprite_raw", "/sprite_run", "/sprtool"}) mkdir((root + name).c_str(), 0777);

    std::vector<Bytes> pictures;
    struct Shape {
        int w, h, seed;
    };
    for (const Shape& shape : {Shape{16, 12, 1}, Shape{7, 5, 2}, Shape{33, 9, 3}}) {
        const int w = shape.w, h = shape.h, seed = shape.seed;
        const RgbPicture objects = makeObjectsPicture(w, h, unsigned(seed));
        pictures.push_back(encodePcx(w, h, objects.rgb.data()));
        pictures.push_back(encodePcx(w, h, makeNoisePicture(w, h, unsigned(seed)).rgb.data(), true));
    }
    // With BytesPerLine 0 a plane line is as long as the width, 2 bytes. 194 is a run of 194 - 192
    // = 2, so the planes read 16 16, 5 6 and 0 0.
    pictures.push_back(pcxHeader(1, 0, 0) + Bytes{194, 16, 5, 6, 194, 0});  // 2 x 1
    // 3 x 2 takes 18 bytes. 201 gives nine 40s, all three planes of the first row; 204 gives
    // twelve 200s, three more than the second row needs.
    pictures.push_back(pcxHeader(2, 1, 0) + Bytes{201, 40, 204, 200});      // runs across lines
    pictures.push_back(pcxHeader(2, 0, 4) + Bytes{10, 20, 30, 99, 40, 50, 60, 99, 70, 80, 90, 99});  // padded
    // 0xFFFF is -1 as a signed 16-bit number, and one more gives 0.
    pictures.push_back(pcxHeader(0xFFFF, 5, 0));                                                     // width 0
    pictures.push_back(pcxHeader(640, 479, 0));                                                      // above the buffer
    pictures.push_back(pcxHeader(3, 3, 65535) + Bytes{1, 2, 3});  // huge BytesPerLine
    {                                                             // a palette picture: 5 x 3 indices and 256 colours
        Bytes indices(15), palette(768);
        // Every fourth index is 200: a byte above 192 reads as a run length, so the writer cannot
        // store it as itself and must code it as a run, even of one.
        for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 4 == 0 ? 200 : i);
        for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i * 7);
        pictures.push_back(encodePalettePcx(5, 3, indices.data(), palette.data(), true));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        write(root + "/pcx/seed" + std::to_string(i), pictures[i]);
        // The leading byte is the one fuzz_sprtool takes off to choose the file's ending, so it
        // must keep to the order of kEndings there.
        write(root + "/sprtool/pcx" + std::to_string(i), Bytes{0} + pictures[i]);  // kind 0: ".pcx"
    }

    const std::vector<Pixel16> example = {0, 0xF800, 0x07E0, 0, 0, 0, 0, 0x001F};
    std::vector<Pixel16> shaped(20 * 9);
    // Three zeros, then four colours. As 20 is no multiple of 7, the pattern starts at another
    // point in the next row. The largest value, 179 * 97 = 17363, fits 16 bits.
    for (std::size_t i = 0; i < shaped.size(); ++i) shaped[i] = (i % 7 < 3) ? 0 : Pixel16(i * 97);
    std::vector<Bytes> sprites;
    for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
        sprites.push_back(encodeSprite(form, example.data(), 4, 2, PixelFormat::Rgb565));
        sprites.push_back(encodeSprite(form, shaped.data(), 20, 9, PixelFormat::Rgb555));
        sprites.push_back(encodeSprite(form, nullptr, 0, 0, PixelFormat::Rgb565));
    }
    sprites.push_back(
        Bytes{1, 3, 0, 2, 0, 5, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 3, 0, 7, 0, 8, 0, 9, 0});  // run past the row
    sprites.push_back(Bytes{1, 3, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 0, 1, 0, 6, 0});      // zero run of 0
    sprites.push_back(Bytes{2, 1, 0, 1, 0, 1, 0, 5, 0});                                    // flag 2
    sprites.push_back(Bytes{0xFF, 0x7F, 0xFF, 0x7F});                                       // huge raw
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        // Both readers get every sprite, so each also starts from files of the other form and from
        // the malformed ones.
        for (const char* folder : {"/sprite_raw/seed", "/sprite_run/seed"})
            write(root + folder + std::to_string(i), sprites[i]);
        write(root + "/sprtool/spr" + std::to_string(i), Bytes{1} + sprites[i]);  // kind 1: ".spr"
    }
    return 0;
}
