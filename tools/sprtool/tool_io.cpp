#include "sprtool/tool_io.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "formats/file_io.h"
#include "formats/limits.h"
#include "formats/pcx.h"
#include "formats/picture_header.h"
#include "sprtool/atlas.h"
#include "sprtool/image_files.h"
#include "sprtool/transparency.h"

std::string helpHint(const char* command) {
    return command != nullptr && *command != '\0' ? std::string("(sprtool ") + command + " --help tells more)"
                                                  : std::string("(sprtool --help lists the commands)");
}

int usageError(std::ostream& err, const std::string& message, const char* command) {
    err << "sprtool: " << message << " " << helpHint(command) << "\n";
    return kExitUsage;
}

int fileError(std::ostream& err, const std::string& file, const std::string& reason) {
    err << "sprtool: " << file << ": " << reason << "\n";
    return kExitFileError;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::ostream& err, std::size_t maxBytes) {
    std::string error;
    switch (readWholeFile(path, maxBytes, bytes, error)) {
        case ReadResult::Ok: return true;
        case ReadResult::Missing: fileError(err, path, "no such file"); return false;
        case ReadResult::Failed: fileError(err, path, error); return false;
    }
    return false;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& err) {
    std::string error;
    if (replaceFile(path, bytes.data(), bytes.size(), error)) return true;
    fileError(err, path, error);
    return false;
}

bool writeOutput(const std::string& path, const std::vector<uint8_t>& bytes, std::ostream& out, std::ostream& err) {
    if (path != "-") return writeFile(path, bytes, err);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (out) return true;
    fileError(err, "standard output", "cannot write");
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == "-" || b == "-") return false;
    const std::string first = resolveNameIgnoringCase(a), second = resolveNameIgnoringCase(b);
    std::error_code missingFirst, missingSecond;
    if (std::filesystem::exists(first, missingFirst) && std::filesystem::exists(second, missingSecond))
        return isSameFile(first, second);
    // Names not there yet become one file when they match ignoring case in
    // one folder: the second written finds the first.
    std::error_code failedFirst, failedSecond;
    const auto p = std::filesystem::weakly_canonical(first, failedFirst);
    const auto q = std::filesystem::weakly_canonical(second, failedSecond);
    if (failedFirst || failedSecond || p.parent_path() != q.parent_path()) return false;
    const std::string one = p.filename().string(), other = q.filename().string();
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](char c, char d) {
        return std::tolower(static_cast<unsigned char>(c)) == std::tolower(static_cast<unsigned char>(d));
    });
}

bool refuseSameFile(const std::string& output, const std::string& input, std::ostream& err) {
    if (!sameFile(output, input)) return false;
    fileError(err, output, "is the same file as " + input + "; nothing was written");
    return true;
}

bool readSpriteFile(const std::string& path, const SpriteOptions& options, SpriteImage& sprite, std::ostream& err,
                    SpriteForm* formRead) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, err)) return false;
    const PixelFormat format = options.format;
    std::string error;
    if (options.form) {
        const SpriteForm form = *options.form;
        if (formRead != nullptr) *formRead = form;
        if (decodeSprite(form, bytes.data(), bytes.size(), format, sprite, error)) return true;
        fileError(err, path, std::string("not a ") + spriteFormName(form) + "-form sprite: " + error);
        return false;
    }
    int exact = 0;  // forms that read the whole file
    std::string reasons;
    for (SpriteForm form : {SpriteForm::Raw, SpriteForm::Run}) {
        SpriteImage candidate;
        std::size_t used = 0;
        if (!decodeSprite(form, bytes.data(), bytes.size(), format, candidate, error, &used))
            reasons += std::string("; ") + spriteFormName(form) + " form: " + error;
        else if (used == bytes.size()) {
            ++exact, sprite = std::move(candidate);
            if (formRead != nullptr) *formRead = form;
        } else
            reasons += std::string("; ") + spriteFormName(form) + " form: " + std::to_string(bytes.size() - used) +
                       " bytes left over";
    }
    if (exact == 1) return true;
    if (exact == 0)
        fileError(err, path, "reads exactly in neither sprite form" + reasons);
    else
        fileError(err, path, "reads exactly in both sprite forms; say --raw or --run");
    return false;
}

bool naturalLess(const std::string& a, const std::string& b) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && isDigit(a[iEnd])) ++iEnd;
            while (jEnd < b.size() && isDigit(b[jEnd])) ++jEnd;
            // Without leading zeros, the longer run of digits is the larger number.
            std::size_t i0 = i, j0 = j;
            while (i0 + 1 < iEnd && a[i0] == '0') ++i0;
            while (j0 + 1 < jEnd && b[j0] == '0') ++j0;
            const std::string_view x(a.data() + i0, iEnd - i0), y(b.data() + j0, jEnd - j0);
            if (x.size() != y.size()) return x.size() < y.size();
            if (x != y) return x < y;
            i = iEnd, j = jEnd;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i, ++j;
    }
    return a.size() - i < b.size() - j;
}

namespace {

// True when a PCX header claims more pixels than the file's data could
// hold (a run of two bytes gives at most 63 bytes, and every pixel takes
// one), so that no decoder makes a buffer for them.
bool pcxCannotHold(const std::vector<uint8_t>& bytes, std::string& error) {
    if (bytes.size() < kPcxHeaderSize || bytes[0] != 0x0A) return false;
    const long width = static_cast<int16_t>(bytes[8] | (bytes[9] << 8)) + 1L;
    const long height = static_cast<int16_t>(bytes[10] | (bytes[11] << 8)) + 1L;
    const std::size_t most = (bytes.size() - kPcxHeaderSize) * 63 / 2 + 1;
    if (width < 1 || height < 1 || static_cast<std::size_t>(width * height) <= most) return false;
    error = "the PCX says it is " + std::to_string(width) + " x " + std::to_string(height) + " but its " +
            std::to_string(bytes.size()) + " bytes cannot hold that many pixels";
    return true;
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
    if (!streamed) readOnto(file, bytes, static_cast<std::size_t>(file.size) - bytes.size());
    const auto more = [&file](uint8_t* buffer, std::size_t room) { return readFilePiece(file, buffer, room); };
    const PixelFormat format = options.format;
    TransparencyRule rule = transparencyRuleOf(options, false);
    std::string pcxError;
    if (!streamed && pcxCannotHold(bytes, pcxError)) {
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
        if (decodePcxRows(bytes.data(), bytes.size(), format, kMaxToolPicturePixels, begin, reader.row, pcxError))
            return !refused;
        if (begun) {
            if (!refused) fileError(err, path, pcxError);
            return false;
        }
    }

    // Any other picture, through the image library, with the rule that
    // topcx follows: a cut of a PNG is the cut of topcx of it. Only the
    // columns the reader wants are converted, and decoding stops once it
    // has the rows it wants.
    TransparencyCounts counts;
    std::vector<uint8_t> rgb;
    std::vector<Pixel16> pixels;
    int left = 0, columns = 0;
    bool refused = false;
    const auto begin = [&](int width, int height, bool hasAlpha) {
        rule.pictureHasAlpha = hasAlpha;
        left = std::clamp(reader.left, 0, width);
        columns = reader.columns < 0 ? width - left : std::clamp(reader.columns, 0, width - left);
        rgb.resize(static_cast<std::size_t>(columns) * 3);
        pixels.assign(static_cast<std::size_t>(width), 0);
        refused = !reader.begin(width, height, header.type);
    };
    const auto row = [&](int y, const uint8_t* rgba) {
        if (refused) return false;
        rowToSpriteRgb(rgba + static_cast<std::size_t>(left) * 4, columns, rule, rgb.data(), counts);
        Pixel16* out = pixels.data() + left;
        for (int x = 0; x < columns; ++x) {
            const uint8_t* p = &rgb[static_cast<std::size_t>(x) * 3];
            out[x] = fromRgb888(format, p[0], p[1], p[2]);
        }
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

std::vector<Pixel16> cutBox(const Picture& picture, int x, int y, int width, int height) {
    std::vector<Pixel16> box(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        std::copy_n(picture.pixels.begin() + static_cast<long>(y + row) * picture.width + x, width,
                    box.begin() + static_cast<long>(row) * width);
    return box;
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void expandPixel(PixelFormat format, Pixel16 p, uint8_t& r, uint8_t& g, uint8_t& b) {
    unsigned r5, g6, b5;
    if (format == PixelFormat::Rgb565) {
        r5 = (p >> 11) & 31, g6 = (p >> 5) & 63, b5 = p & 31;
        g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
    } else {
        r5 = (p >> 10) & 31, b5 = p & 31;
        const unsigned g5 = (p >> 5) & 31;
        g = static_cast<uint8_t>((g5 << 3) | (g5 >> 2));
    }
    r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
    b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
}

image_files::RgbaImage rgbaOfPixels(const Pixel16* pixels, int width, int height, PixelFormat format) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image_files::RgbaImage image{width, height, std::vector<uint8_t>(count * 4, 0)};
    for (std::size_t i = 0; i < count; ++i) {
        if (pixels[i] == 0) continue;  // fully transparent
        uint8_t* p = &image.rgba[i * 4];
        expandPixel(format, pixels[i], p[0], p[1], p[2]);
        p[3] = 255;
    }
    return image;
}
