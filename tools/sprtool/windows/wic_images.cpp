// sprtool's image functions on Windows, built into the program: pictures
// decoded by the Windows Imaging Component (part of Windows, and of Wine),
// PNG written by the same writer as on Linux (so the files are the same
// bytes), labels drawn by GDI in a face with Hangul.
//
// Only the decoders Windows 10 and 11 have built in are used, each named
// by its class (Microsoft's list, "Native WIC codecs": BMP, GIF, ICO,
// JPEG, PNG, TIFF, DDS, JPEG XR; sprtool reads four of them). Letting
// the component pick a decoder by the file's bytes could choose one that
// only some machines have, such as Wine's TGA decoder.
#include <cstring>
#include <map>

#include "sprtool/module_host/module_loader.h"
// clang-format off
#include <windows.h>
#include <wincodec.h>
// clang-format on

namespace image_module {
namespace {

// Releases a COM object when it goes.
template <typename T>
struct Held {
    T* p = nullptr;
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (p != nullptr) p->Release();
    }
    T** out() { return &p; }
    T* operator->() const { return p; }
};

IWICImagingFactory* imagingFactory(std::string& error) {
    static IWICImagingFactory* factory = [] {
        IWICImagingFactory* made = nullptr;
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(&made));
        return made;
    }();
    if (factory == nullptr) error = "the Windows Imaging Component cannot be started";
    return factory;
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// As on Linux: a PNG has alpha when its colour type carries it or a tRNS
// chunk comes before its pixels.
bool pngHasAlpha(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 33) return false;
    const uint8_t colourType = bytes[25];
    if (colourType == 4 || colourType == 6) return true;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const uint32_t length = bigEndian32(&bytes[at]);
        if (std::memcmp(&bytes[at + 4], "tRNS", 4) == 0) return true;
        if (std::memcmp(&bytes[at + 4], "IDAT", 4) == 0) return false;
        if (length > bytes.size() - at - 8) return false;
        at += std::size_t{length} + 12;
    }
    return false;
}

// Other pictures: when their own pixel format or their palette can be
// transparent.
bool frameHasAlpha(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame) {
    WICPixelFormatGUID format{};
    if (FAILED(frame->GetPixelFormat(&format))) return false;
    Held<IWICPalette> palette;
    if (SUCCEEDED(factory->CreatePalette(palette.out())) && SUCCEEDED(frame->CopyPalette(palette.p))) {
        BOOL alpha = FALSE;
        if (SUCCEEDED(palette->HasAlpha(&alpha)) && alpha) return true;
    }
    Held<IWICComponentInfo> info;
    if (FAILED(factory->CreateComponentInfo(format, info.out()))) return false;
    Held<IWICPixelFormatInfo2> pixelInfo;
    if (FAILED(info->QueryInterface(IID_IWICPixelFormatInfo2, reinterpret_cast<void**>(pixelInfo.out())))) return false;
    BOOL transparent = FALSE;
    return SUCCEEDED(pixelInfo->SupportsTransparency(&transparent)) && transparent;
}

// The built-in decoder of a kind the header reader names, or nullptr.
const CLSID* builtInDecoder(const std::string& type) {
    if (type == "PNG") return &CLSID_WICPngDecoder;
    if (type == "BMP") return &CLSID_WICBmpDecoder;
    if (type == "GIF") return &CLSID_WICGifDecoder;
    if (type == "JPG") return &CLSID_WICJpegDecoder;
    return nullptr;
}

bool decodeRows(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                std::string& error) {
    IWICImagingFactory* factory = imagingFactory(error);
    if (factory == nullptr) return false;
    const CLSID* decoderClass = builtInDecoder(type);
    if (decoderClass == nullptr) {
        error = "Windows has no decoder of its own for a " + type;
        return false;
    }
    Held<IWICStream> stream;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
    if (FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))) ||
        FAILED(CoCreateInstance(*decoderClass, nullptr, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder,
                                reinterpret_cast<void**>(decoder.out()))) ||
        FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.out()))) {
        error = "the " + type + " cannot be decoded";
        return false;
    }
    UINT decodedWidth = 0, decodedHeight = 0;
    frame->GetSize(&decodedWidth, &decodedHeight);
    if (decodedWidth != static_cast<UINT>(width) || decodedHeight != static_cast<UINT>(height)) {
        error = "the " + type + " header says " + std::to_string(width) + " x " + std::to_string(height) +
                " but it decodes as " + std::to_string(decodedWidth) + " x " + std::to_string(decodedHeight);
        return false;
    }
    // Straight (not premultiplied) BGRA, the format every WIC decoder
    // converts to, turned into RGBA a band of rows at a time.
    Held<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        error = "the " + type + " cannot be converted to RGBA";
        return false;
    }
    begin(type == "PNG" ? pngHasAlpha(bytes) : frameHasAlpha(factory, frame.p));
    constexpr int kBandRows = 64;
    const UINT stride = static_cast<UINT>(width) * 4;
    std::vector<uint8_t> band(std::size_t{stride} * kBandRows);
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        const WICRect rect{0, top, width, rows};
        if (FAILED(converter->CopyPixels(&rect, stride, stride * static_cast<UINT>(rows), band.data()))) {
            error = "the " + type + " cannot be decoded";
            return false;
        }
        for (int y = 0; y < rows; ++y) {
            uint8_t* line = band.data() + std::size_t{stride} * static_cast<std::size_t>(y);
            for (int x = 0; x < width; ++x) std::swap(line[4 * x], line[4 * x + 2]);
            if (!row(top + y, line)) return true;
        }
    }
    return true;
}

bool renderLabel(const std::string& utf8, int pixelSize, int& width, int& height, std::vector<uint8_t>& alpha,
                 std::string& error) {
    static HDC dc = CreateCompatibleDC(nullptr);
    static std::map<int, HFONT> fonts;
    HFONT& font = fonts[pixelSize];
    if (font == nullptr)
        font = CreateFontW(-pixelSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, HANGUL_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"NanumGothic");
    if (font == nullptr) {
        error = "no font that shows Korean text was found";
        return false;
    }
    SelectObject(dc, font);
    const std::string text = utf8.empty() ? " " : utf8;
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    SIZE size{};
    if (length <= 0 || !GetTextExtentPoint32W(dc, wide.c_str(), length, &size) || size.cx <= 0 || size.cy <= 0) {
        error = "the label cannot be measured";
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        error = "no memory for the label";
        return false;
    }
    const HGDIOBJ before = SelectObject(dc, bitmap);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    TextOutW(dc, 0, 0, wide.c_str(), length);
    GdiFlush();
    width = size.cx, height = size.cy;
    alpha.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const auto* pixels = static_cast<const uint32_t*>(bits);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>((pixels[i] >> 8) & 0xFF);
    SelectObject(dc, before);
    DeleteObject(bitmap);
    return true;
}

Outcome decodeRowsCaught(const std::vector<uint8_t>& bytes, const std::string& type, int width, int height,
                         const std::function<void(bool)>& begin, const std::function<bool(int, const uint8_t*)>& row,
                         std::string& error) {
    return module_boundary::caught(error, [&] { return decodeRows(bytes, type, width, height, begin, row, error); });
}

Outcome renderLabelCaught(const std::string& utf8, int pixelSize, int& width, int& height, std::vector<uint8_t>& alpha,
                          std::string& error) {
    return module_boundary::caught(error, [&] { return renderLabel(utf8, pixelSize, width, height, alpha, error); });
}

constexpr Functions kFunctions = {kVersion, decodeRowsCaught, renderLabelCaught};

}  // namespace

const Functions* loadedModule(std::string&) { return &kFunctions; }

}  // namespace image_module
