// Text on Win32: code page 949 bytes become UTF-16 with
// MultiByteToWideChar, and GDI draws them without smoothing in a face that
// has the Hangul character set, found by enumerating the fonts for it.
#include <cstdio>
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

// The panel's labels must come out as glyphs, not as the missing-glyph box.
bool hasGlyphsFor(const char* cp949) {
    wchar_t text[16] = {};
    const int length = MultiByteToWideChar(kKoreanCodePage, 0, cp949, -1, text, 16) - 1;
    WORD indices[16] = {};
    if (length <= 0 || GetGlyphIndicesW(fonts.dc, text, length, indices, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (int i = 0; i < length; ++i)
        if (indices[i] == 0xFFFF) return false;
    return true;
}

void openFont() {
    fonts.tried = true;
    fonts.dc = CreateCompatibleDC(nullptr);
    LOGFONTW wanted{};
    wanted.lfCharSet = HANGUL_CHARSET;
    std::wstring face;
    EnumFontFamiliesExW(fonts.dc, &wanted, rememberFace, reinterpret_cast<LPARAM>(&face), 0);
    if (face.empty()) {
        std::fprintf(stderr, "sprcut: no font with Korean characters was found; the panel text may show boxes\n");
        face = L"NanumGothic";
    }
    fonts.font =
        CreateFontW(-kFontPixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face.c_str());
    if (fonts.font == nullptr) {
        std::fprintf(stderr, "sprcut: cannot make a font; the panel text is not drawn\n");
        return;
    }
    SelectObject(fonts.dc, fonts.font);
    // Every Hangul syllable of the panel's labels: box, width, height, file.
    if (!hasGlyphsFor("\xB9\xDA\xBD\xBA\xC6\xF8\xB3\xF4\xC0\xCC\xC6\xC4\xC0\xCF"))
        std::fprintf(stderr, "sprcut: the font has no glyphs for the panel's Korean labels; they show as boxes\n");
}

TextMask render(const char* bytes, std::size_t length) {
    TextMask mask;
    const int wideLength = MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), nullptr, 0);
    if (wideLength <= 0) return mask;
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(kKoreanCodePage, 0, bytes, static_cast<int>(length), wide.data(), wideLength);
    SIZE size{};
    if (!GetTextExtentPoint32W(fonts.dc, wide.c_str(), wideLength, &size) || size.cx <= 0 || size.cy <= 0) return mask;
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
    TextOutW(fonts.dc, 0, 0, wide.c_str(), wideLength);
    GdiFlush();
    mask.width = size.cx, mask.height = size.cy;
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < mask.coverage.size(); ++i) mask.coverage[i] = (pixels[i] & 0xFFFFFF) != 0 ? 255 : 0;
    SelectObject(fonts.dc, before);
    DeleteObject(bitmap);
    return mask;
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
    return fonts.cache.emplace(std::move(key), render(bytes, length)).first->second;
}

}  // namespace platform
