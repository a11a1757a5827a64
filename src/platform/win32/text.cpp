// Text on Win32: code page 949 bytes become UTF-16 with
// MultiByteToWideChar, and GDI draws them without smoothing in a face that
// has the Hangul character set, found by enumerating the fonts for it.
// When the face drawn shows boxes for Hangul, one line on stderr says what
// to install.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_window.h"
// clang-format off
#include <windows.h>
// clang-format on

namespace platform {
namespace {

constexpr int kFontPixelSize = 13;
// The panel's rows are 16 pixels apart and its values stand 75 pixels
// right of its labels: text in a face that needs more is drawn smaller.
constexpr int kRowPixels = 16;
constexpr int kLabelPixels = 74;
constexpr int kSmallestPixelSize = 8;
// The panel's widest label, and every Hangul syllable of its labels (box,
// width, height, file), as code page 949 bytes.
constexpr const char* kWidestLabel = "PCX \xC6\xC4\xC0\xCF :";
constexpr const char* kPanelSyllables = "\xB9\xDA\xBD\xBA\xC6\xF8\xB3\xF4\xC0\xCC\xC6\xC4\xC0\xCF";
constexpr std::size_t kCacheLimit = 256;
constexpr UINT kKoreanCodePage = 949;

struct Fonts {
    bool tried = false;
    HDC dc = nullptr;
    HFONT font = nullptr;
    std::map<std::string, TextMask> cache;
};
Fonts fonts;

// Faces known to draw the panel's labels well come first; any other face
// with Hangul does too.
int CALLBACK rememberFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    auto& faces = *reinterpret_cast<std::wstring*>(found);
    const std::wstring face = font->lfFaceName;
    if (face.empty() || face[0] == L'@') return 1;  // vertical variants
    for (const wchar_t* preferred : {L"NanumGothic", L"Malgun Gothic", L"Gulim"})
        if (face == preferred) {
            faces = face;
            return 0;
        }
    if (faces.empty()) faces = face;
    return 1;
}

std::wstring wideOf949(const char* bytes, std::size_t length) {
    const int wideLength = MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (wideLength <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), wide.data(), wideLength);
    return wide;
}

// The text drawn white on black in the selected face, cut to one panel
// row: a taller face never reaches into the next row or below the panel.
TextMask render(const std::wstring& wide) {
    TextMask mask;
    const int length = static_cast<int>(wide.size());
    SIZE size{};
    if (length == 0 || !GetTextExtentPoint32W(fonts.dc, wide.c_str(), length, &size) || size.cx <= 0 || size.cy <= 0)
        return mask;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(fonts.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return mask;
    const HGDIOBJ before = SelectObject(fonts.dc, bitmap);
    SetTextColor(fonts.dc, RGB(255, 255, 255));
    SetBkColor(fonts.dc, RGB(0, 0, 0));
    SetBkMode(fonts.dc, OPAQUE);
    TextOutW(fonts.dc, 0, 0, wide.c_str(), length);
    GdiFlush();
    mask.width = size.cx, mask.height = std::min<int>(size.cy, kRowPixels);
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < mask.coverage.size(); ++i) mask.coverage[i] = (pixels[i] & 0xFFFFFF) != 0 ? 255 : 0;
    SelectObject(fonts.dc, before);
    DeleteObject(bitmap);
    return mask;
}

// Whether the face shows the panel's Hangul as glyphs: each syllable must
// leave ink, and other ink than the face gives a character no font has
// (its missing-glyph box). The fonts enumerated for the character set and
// their glyph indices say less: under Wine a face that only claims Hangul
// passed both and drew boxes.
bool drawsHangul() {
    const TextMask missing = render(std::wstring(1, wchar_t{0x0378}));
    const std::wstring syllables = wideOf949(kPanelSyllables, std::strlen(kPanelSyllables));
    for (const wchar_t syllable : syllables) {
        const TextMask drawn = render(std::wstring(1, syllable));
        const bool ink = std::find(drawn.coverage.begin(), drawn.coverage.end(), 255) != drawn.coverage.end();
        const bool box = drawn.width == missing.width && drawn.coverage == missing.coverage;
        if (!ink || box) return false;
    }
    return !syllables.empty();
}

// The face at the panel's size, or smaller until its rows and its widest
// label fit the panel's.
HFONT fittedFont(const std::wstring& face) {
    const std::wstring widest = wideOf949(kWidestLabel, std::strlen(kWidestLabel));
    for (int pixels = kFontPixelSize;; --pixels) {
        const HFONT font =
            CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
        if (font == nullptr) return nullptr;
        SelectObject(fonts.dc, font);
        TEXTMETRICW metrics{};
        SIZE size{};
        const bool measured = GetTextMetricsW(fonts.dc, &metrics) &&
                              GetTextExtentPoint32W(fonts.dc, widest.c_str(), static_cast<int>(widest.size()), &size);
        if (!measured || pixels <= kSmallestPixelSize || (metrics.tmHeight <= kRowPixels && size.cx <= kLabelPixels))
            return font;
        DeleteObject(font);
    }
}

void openFont() {
    fonts.tried = true;
    fonts.dc = CreateCompatibleDC(nullptr);
    LOGFONTW wanted{};
    wanted.lfCharSet = HANGUL_CHARSET;
    std::wstring face;
    EnumFontFamiliesExW(fonts.dc, &wanted, rememberFace, reinterpret_cast<LPARAM>(&face), 0);
    if (face.empty()) face = L"NanumGothic";
    fonts.font = fittedFont(face);
    if (fonts.font == nullptr) {
        std::fprintf(stderr, "sprcut: cannot make a font; the panel text is not drawn\n");
        return;
    }
    if (!drawsHangul())
        std::fprintf(stderr,
                     "sprcut: no installed font shows the panel's Korean labels, so they show as boxes: install "
                     "one (on Windows: Settings, Apps, Optional features, Korean Supplemental Fonts; under Wine: "
                     "fonts-nanum)\n");
}

}  // namespace

namespace win32 {
void releaseText() {
    if (fonts.font != nullptr) DeleteObject(fonts.font);
    if (fonts.dc != nullptr) DeleteDC(fonts.dc);
    fonts = Fonts{};
}
}  // namespace win32

const TextMask& rasterizeText(const char* bytes, std::size_t length) {
    static const TextMask empty;
    if (length == 0) return empty;
    if (!fonts.tried) openFont();
    if (fonts.font == nullptr) return empty;
    std::string key(bytes, length);
    if (auto found = fonts.cache.find(key); found != fonts.cache.end()) return found->second;
    if (fonts.cache.size() >= kCacheLimit) fonts.cache.clear();
    return fonts.cache.emplace(std::move(key), render(wideOf949(bytes, length))).first->second;
}

}  // namespace platform
