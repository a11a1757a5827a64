/*
 * Loads sprite files into a SpriteImage and widens 16-bit pixels to 8-bit RGBA. Reading takes in
 * the whole file, turns away pictures recognised by their header, then decodes in the form the
 * options name or tries both and accepts only an unambiguous result. Each false return has already
 * been reported on err. The widening is separate: rgbaOfPixels walks a buffer and passes its
 * nonzero pixels to expandPixel.
 */
#include "sprtool/sprite_pixels.h"

#include "formats/picture_header.h"
#include "sprtool/reports.h"
#include "sprtool/tool_files.h"

bool readSpriteFile(const std::string& path, const SpriteOptions& options, SpriteImage& sprite, std::ostream& err,
                    SpriteForm* formRead) {
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes, err)) return false;
    // A picture given where a sprite file belongs is said to be one; a PCX
    // header is no sure sign (a sprite's first bytes can look like one).
    PictureHeader picture;
    std::string ignored;
    if (readPictureHeader(bytes.data(), bytes.size(), path, picture, ignored) && !picture.type.empty() &&
        picture.type != "PCX") {
        fileError(
            err, path,
            "is a " + picture.type + " picture, not a sprite file (sprtool cut, grid or auto make sprites of it)");
        return false;
    }
    const PixelFormat format = options.format;
    std::string error;
    if (options.form) {
        const SpriteForm form = *options.form;
        // Set before decoding, so the caller gets the form even when the decode fails.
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
            // When both forms fit, the second overwrites the first, so sprite and formRead mean
            // nothing to a caller that got false.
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

void expandPixel(PixelFormat format, Pixel16 p, uint8_t& r, uint8_t& g, uint8_t& b) {
    unsigned r5, g6, b5;
    if (format == PixelFormat::Rgb565) {
        // Copying the top bits into the low ones makes full scale reach 255: g6 = 63 gives 252 | 3
        // = 255, and r5 = 16 gives 128 | 4 = 132.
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

// pixels must hold width * height entries, neither of them negative; the product is taken in
// size_t so that it cannot overflow int.
image_files::RgbaImage rgbaOfPixels(const Pixel16* pixels, int width, int height, PixelFormat format) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    image_files::RgbaImage image{width, height, std::vector<uint8_t>(count * 4, 0)};
    for (std::size_t i = 0; i < count; ++i) {
        // The buffer starts zeroed, so skipping leaves all four channels 0. Only the value 0 is
        // skipped: outside Rgb565 the pixel 0x8000 comes out as opaque black.
        if (pixels[i] == 0) continue;  // fully transparent
        uint8_t* p = &image.rgba[i * 4];
        expandPixel(format, pixels[i], p[0], p[1], p[2]);
        p[3] = 255;
    }
    return image;
}
