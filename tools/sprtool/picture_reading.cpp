#include "sprtool/picture_reading.h"

#include <algorithm>

#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/picture_header.h"
#include "sprtool/image_files.h"
#include "sprtool/reports.h"
#include "sprtool/transparency.h"

namespace {

// True when a PCX header claims more pixels than the file's data could
// hold (a run of two bytes gives at most 63 bytes, and every pixel takes
// one), so that no decoder makes a buffer for them.
bool pcxCannotHold(const uint8_t* header, std::size_t headerBytes, uint64_t fileBytes, std::string& error) {
    if (headerBytes < kPcxHeaderSize || fileBytes < kPcxHeaderSize) return false;
    const PcxHeader pcx = readPcxHeader(header);
    const PcxSize declared = pcxDeclaredSize(pcx);
    const long width = declared.width, height = declared.height;
    const uint64_t most = (fileBytes - kPcxHeaderSize) * 63 / 2 + 1;
    if (pcx.manufacturer != kPcxManufacturer || width < 1 || height < 1 ||
        static_cast<uint64_t>(width * height) <= most)
        return false;
    error = "the PCX says it is " + std::to_string(width) + " x " + std::to_string(height) + " but its " +
            std::to_string(fileBytes) + " bytes cannot hold that many pixels";
    return true;
}

// A PCX of the 24-bit form whose header passes every check the whole file
// would meet is decoded as the rest of it is read: a small cut then takes
// fresh memory for a piece of the file, not all of it. A palette picture
// (its colours are at the end) and a rule of transparency (read through
// the image library) still read the file whole.
bool pcxReadsInPieces(const std::vector<uint8_t>& first, FileReader& file, const TransparencyRule& rule) {
    if (rule.key || rule.blackTransparent || first.size() < kPcxHeaderSize || first.size() >= file.size ||
        first[0] != kPcxManufacturer)
        return false;
    std::string ignored;
    PcxSize size;
    if (pcxCannotHold(first.data(), first.size(), file.size, ignored) ||
        checkPcxSize(readPcxHeader(first.data()), kMaxToolPicturePixels, size).failed())
        return false;
    if (file.size < kPcxHeaderSize + 1 + kPcxPaletteBytes) return true;
    uint8_t mark = 0;
    return readFileAt(file, file.size - kPcxPaletteBytes - 1, &mark, 1) && !pcxHasPalette(first.data(), mark);
}

// Up to `count` more bytes of `file` onto the end of `bytes`; fewer only at
// its end.
void readOnto(FileReader& file, std::vector<uint8_t>& bytes, std::size_t count) {
    const std::size_t had = bytes.size();
    bytes.resize(had + count);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = readFilePiece(file, bytes.data() + had + done, count - done);
        if (n == 0) break;
        done += n;
    }
    bytes.resize(had + done);
}

}  // namespace

bool readPictureRows(const std::string& path, const PictureOptions& options, const PictureRows& reader,
                     std::ostream& err) {
    // The file's first piece says what it is. A PNG is then decoded as the
    // rest is read, so that a cut near the top of a big sheet reads little
    // of it and no sheet's file is held whole; any other file is read whole.
    constexpr std::size_t kFirstPieceBytes = 4096;
    FileReader file;
    std::string openError;
    switch (openFileReader(path, image_files::kMaxPictureFileBytes, file, openError)) {
        case ReadResult::Ok: break;
        case ReadResult::Missing: fileError(err, path, "no such file"); return false;
        case ReadResult::Failed: fileError(err, path, openError); return false;
    }
    std::vector<uint8_t> bytes;
    readOnto(file, bytes, static_cast<std::size_t>(std::min<uint64_t>(file.size, kFirstPieceBytes)));
    const bool streamed = bytes.size() < file.size && image_files::streamsFrom(bytes, path);
    TransparencyRule rule = transparencyRuleOf(options, false);
    const bool pcxInPieces = !streamed && pcxReadsInPieces(bytes, file, rule);
    if (!streamed && !pcxInPieces) readOnto(file, bytes, static_cast<std::size_t>(file.size) - bytes.size());
    const auto more = [&file](uint8_t* buffer, std::size_t room) { return readFilePiece(file, buffer, room); };
    const PixelFormat format = options.format;
    std::string pcxError;
    if (!streamed && !pcxInPieces && pcxCannotHold(bytes.data(), bytes.size(), bytes.size(), pcxError)) {
        fileError(err, path, pcxError);
        return false;
    }
    // The editor reads any file as PCX; here a file that starts like another
    // kind of picture goes to the image library alone.
    PictureHeader header;
    std::string ignored;
    readPictureHeader(bytes.data(), bytes.size(), path, header, ignored);
    const bool otherKind = !header.type.empty() && header.type != "PCX";
    // The editor's own reading of a PCX, unless a rule of transparency was
    // asked for, which needs the picture's colours as they stand.
    if (!otherKind && !rule.key && !rule.blackTransparent) {
        // Row by row: decoding stops after the last row the reader wants. A
        // file refused once its rows began is refused as a PCX.
        bool begun = false, refused = false;
        const auto begin = [&](int width, int height) {
            begun = true;
            refused = !reader.begin(width, height, "PCX");
            return !refused;
        };
        const PcxWindow window{reader.top, reader.left, reader.columns};
        if (pcxInPieces ? decodePcxRowsInPieces(bytes.data(), bytes.size(), more, format, kMaxToolPicturePixels, begin,
                                                reader.row, pcxError, window)
                        : decodePcxRows(bytes.data(), bytes.size(), format, kMaxToolPicturePixels, begin, reader.row,
                                        pcxError, window))
            return !refused;
        // Read in pieces, the header was checked as the decoder checks it, so
        // rows had begun; the image library could not have the whole file.
        if (begun || pcxInPieces) {
            if (!refused) fileError(err, path, pcxError);
            return false;
        }
    }

    // Any other picture, through the image library, with the rule that
    // topcx follows: a cut of a PNG is the cut of topcx of it. Only the
    // columns the reader wants are converted, and decoding stops once it
    // has the rows it wants.
    TransparencyCounts counts;
    std::vector<Pixel16> pixels;
    int left = 0, columns = 0;
    bool refused = false;
    const auto begin = [&](int width, int height, bool hasAlpha) {
        rule.pictureHasAlpha = hasAlpha;
        left = std::clamp(reader.left, 0, width);
        columns = reader.columns < 0 ? width - left : std::clamp(reader.columns, 0, width - left);
        pixels.assign(static_cast<std::size_t>(width), 0);
        refused = !reader.begin(width, height, header.type);
    };
    const Rgb888Tables& tables = rgb888Tables(format);
    const auto row = [&](int y, const uint8_t* rgba) {
        if (refused) return false;
        rowToPixels(rgba + static_cast<std::size_t>(left) * 4, columns, rule, tables, pixels.data() + left, counts);
        return reader.row(y, pixels.data());
    };
    std::string imageError;
    if (streamed ? image_files::decodeImageRows(bytes, more, path, kMaxToolPicturePixels, begin, row, imageError)
                 : image_files::decodeImageRows(bytes, path, kMaxToolPicturePixels, begin, row, imageError)) {
        if (refused) return false;
        reportTransparency(err, path, rule, counts);
        return true;
    }
    // The PCX reader's reason says most of a PCX, the image library's of
    // anything else.
    fileError(err, path, pcxError.empty() || otherKind ? imageError : pcxError);
    return false;
}

bool readPicture(const std::string& path, const PictureOptions& options, Picture& picture, std::ostream& err) {
    PictureRows reader;
    reader.begin = [&](int width, int height, const std::string& type) {
        picture.width = width, picture.height = height, picture.type = type;
        picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        return true;
    };
    reader.row = [&](int y, const Pixel16* row) {
        std::copy_n(row, picture.width,
                    picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width));
        return true;
    };
    return readPictureRows(path, options, reader, err);
}

void rowToPixels(const uint8_t* rgba, int count, const TransparencyRule& rule, const Rgb888Tables& tables, Pixel16* out,
                 TransparencyCounts& counts) {
    const auto pixelOf = [&tables](const uint8_t* p) {
        return static_cast<Pixel16>(tables.red[p[0]] | tables.green[p[1]] | tables.blue[p[2]]);
    };
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Most sheets have neither alpha nor a key: black stays black, which is
    // what the tables make of it, and every pixel is a look-up.
    if (!rule.pictureHasAlpha && !rule.key) {
        for (std::size_t i = 0; i < n; ++i) out[i] = pixelOf(rgba + 4 * i);
        return;
    }
    static constexpr uint8_t kBlack[3] = {0, 0, 0}, kVisibleBlack[3] = {1, 1, 1};
    const Pixel16 hidden = pixelOf(kBlack), visibleBlack = pixelOf(kVisibleBlack);
    const bool keepBlack = rule.key.has_value() || (rule.pictureHasAlpha && !rule.blackTransparent);
    std::size_t partial = 0, keptBlack = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t* p = rgba + 4 * i;
        if (rule.pictureHasAlpha && p[3] != 0 && p[3] != 255) ++partial;
        const bool keyed = rule.key && p[0] == (*rule.key)[0] && p[1] == (*rule.key)[1] && p[2] == (*rule.key)[2];
        if ((rule.pictureHasAlpha && p[3] < rule.alphaThreshold) || keyed) {
            out[i] = hidden;
        } else if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
            out[i] = keepBlack ? visibleBlack : hidden;
            keptBlack += keepBlack ? 1 : 0;
        } else {
            out[i] = pixelOf(p);
        }
    }
    counts.partialAlpha += partial, counts.keptBlack += keptBlack;
}

std::vector<Pixel16> cutBox(const Picture& picture, int x, int y, int width, int height) {
    std::vector<Pixel16> box(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(picture.pixels.begin() + static_cast<long>(y + row) * picture.width + x, width,
                    box.begin() + static_cast<long>(row) * width);
    return box;
}
