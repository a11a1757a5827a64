#pragma once
// The cut list: one record for each sprite file the editor saved, with the
// picture and the box it was cut from, its form and pixel layout, and the
// name and pivot the user gave it. The file is an atlas in the hash layout
// TexturePacker writes and PixiJS and Phaser read: each frame, keyed by its
// name (or by its sprite file when it has none), is the box in its own
// picture, with `pivot` and `anchor` where a pivot is set; the editor's own
// facts are in each frame's "sprcut" member, and meta.image names the first
// record's picture (an atlas names one image; `sprtool pack` cuts each
// frame from its own). Names "STEM_N" make the animation STEM, frames in
// the order of N.
//
// Read as hostile text, and only when it holds nothing the writer would
// not write back: a hand edit of a name, a box, a picture, a form or a
// pivot is read; anything else (a member the writer does not know, a
// sourceSize that disagrees with the box) is refused with where it lies.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"

// The cut list of a folder, beside its sprite files. No name the editor or
// its files take: pictures end in .PCX, sprites in .SPR.
constexpr const char* kCutListFileName = "cutlist.json";
// Far more than 101 records take.
constexpr std::size_t kMaxCutListBytes = std::size_t{4} << 20;
// The sprite numbers the editor saves, and so the records a list holds.
constexpr int kLastSpriteNumber = 100;
constexpr int kMaxSpriteNameBytes = 64;

struct CutRecord {
    int spriteNumber = 0;                     // its sprite file is "N.SPR"
    std::string picture;                      // a file name in the list's folder
    int x = 0, y = 0, width = 0, height = 0;  // the box in the picture's pixels
    SpriteForm form = SpriteForm::Raw;
    PixelFormat layout = PixelFormat::Rgb565;
    std::string name;  // "" for none
    bool hasPivot = false;
    int pivotX = 0, pivotY = 0;  // from the box's top-left pixel
    friend bool operator==(const CutRecord&, const CutRecord&) = default;
};

struct CutList {
    std::vector<CutRecord> records;  // by sprite number
};

// An animation made of names STEM_N: the records, in the order of N.
struct CutTag {
    std::string name;
    std::vector<std::size_t> records;  // indices into CutList::records
};

std::string spriteFileOf(int spriteNumber);
// The frame's key: its name, or its sprite file's name without one.
std::string frameNameOf(const CutRecord& record);

bool parseCutList(const uint8_t* data, std::size_t size, CutList& list, std::string& error);
std::string cutListText(const CutList& list);
std::vector<CutTag> cutListTags(const CutList& list);

// The record of a sprite number, or nullptr.
const CutRecord* findRecord(const CutList& list, int spriteNumber);
// Replaces the record of its sprite number, or adds it in order.
void putRecord(CutList& list, const CutRecord& record);
void removeRecord(CutList& list, int spriteNumber);

// Why `name` cannot name sprite `spriteNumber` in the list ("" when it
// can): 1 to 64 letters, digits, '_', '-' and '.', not ending in .SPR,
// and no other record's.
std::string nameProblem(const CutList& list, int spriteNumber, const std::string& name);
