#include "editor/help_card.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/key_help.h"
#include "editor/report.h"
#include "editor/work_keys.h"
#include "formats/file_io.h"

namespace {

constexpr int kLeft = 24, kTop = 12, kRight = 616, kBottom = 468;
constexpr int kTextLeft = kLeft + 12, kDoesLeft = kTextLeft + 128, kLineStep = 16;
// The work's keys and state, right of the keys' longest line.
constexpr int kWorkLeft = 436;

// "Help" in Korean, as code page 949 bytes.
constexpr const char* kTitle = "\xB5\xB5\xBF\xF2\xB8\xBB  sprcut";

std::string existence(const char* name) {
    struct stat info {};
    const std::string found = resolveNameIgnoringCase(name);
    return stat(found.c_str(), &info) == 0 ? std::string(name) + " (exists)" : std::string(name) + " (not there)";
}

// Texts go through the code page 949 device; a reported line may hold any
// bytes of a file name, so only printable ASCII of it is shown.
std::string printable(const std::string& text) {
    std::string out;
    for (char c : text) out += c >= 0x20 && c < 0x7F ? c : '?';
    return out.size() > 90 ? out.substr(0, 87) + "..." : out;
}

}  // namespace

void drawHelpCardBackground(Pixel16* screen) {
    Editor& editor = currentEditor();
    const Pixel16 card = fromRgb888(editor.pixelFormat, 16, 24, 40),
                  edge = fromRgb888(editor.pixelFormat, 200, 200, 120);
    for (int y = kTop; y < kBottom; ++y) {
        Pixel16* row = screen + y * kFrameWidth;
        const bool edgeRow = y == kTop || y == kBottom - 1;
        for (int x = kLeft; x < kRight; ++x) row[x] = edgeRow || x == kLeft || x == kRight - 1 ? edge : card;
    }
}

void drawHelpCardText() {
    Editor& editor = currentEditor();
    acquireTextDc();
    int y = kTop + 6;
    drawText(kTextLeft, y, kTitle, 255, 230, 120);
    y += kLineStep + 4;
    drawWorkHelpColumn(kWorkLeft, y, kLineStep);
    for (int i = 0; i < kKeyHelpCount; ++i, y += kLineStep) {
        drawText(kTextLeft, y, kKeyHelp[i].keys, 255, 230, 120);
        drawText(kDoesLeft, y, kKeyHelp[i].does, 230, 230, 230);
    }
    y += 6;
    const std::string lines[] = {
        "Box: x " + std::to_string(editor.boxX - editor.imageLeft) + ", y " +
            std::to_string(editor.boxY - editor.imageTop) + " in the picture, " + std::to_string(editor.boxWidth) +
            " x " + std::to_string(editor.boxHeight),
        std::string("Form: ") + (editor.runMode == 1 ? "run (run-length coded)" : "raw") + ", pixels " +
            pixelFormatName(editor.pixelFormat),
        "Picture: " + (editor.imageWidth > 0 ? existence(editor.imageFileName)
                                             : existence(editor.imageFileName) + ", none shown"),
        "Sprite: " + existence(editor.spriteFileName) + workSpriteText(),
        "Last message: " + (lastReport().empty() ? std::string("none") : printable(lastReport())),
    };
    for (const std::string& line : lines) {
        drawText(kTextLeft, y, line.c_str(), 230, 230, 230);
        y += kLineStep;
    }
    if (editor.imageWidth <= 0 || editor.imageHeight <= 0) {
        const std::string noPicture = "No picture shown: " + printable(workingFolder()) + " has no readable " +
                                      (editor.imageNumber == 0 ? std::string("0.pcx") : editor.imageFileName) +
                                      " (any case)";
        drawText(kTextLeft, y, noPicture.c_str(), 255, 160, 160);
    }
    releaseTextDc();
}
