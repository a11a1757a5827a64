#include "editor/help_card.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/display.h"
#include "editor/frame_inputs.h"
#include "editor/key_help.h"
#include "editor/work_keys.h"

namespace {

constexpr int kLeft = 24, kTop = 12, kRight = 616, kBottom = 468;
constexpr int kTextLeft = kLeft + 12, kDoesLeft = kTextLeft + 128, kLineStep = 16;
// The work's keys and state, right of the keys' longest line.
constexpr int kWorkLeft = 436;

// "Help" in Korean, as code page 949 bytes.
constexpr const char* kTitle = "\xB5\xB5\xBF\xF2\xB8\xBB  sprcut";

std::string existence(const char* name, bool there) {
    return std::string(name) + (there ? " (exists)" : " (not there)");
}

// Texts go through the code page 949 device; a reported line may hold any
// bytes of a file name, so only printable ASCII of it is shown.
std::string printable(const std::string& text, std::size_t most = 90) {
    std::string out;
    for (char c : text) out += c >= 0x20 && c < 0x7F ? c : '?';
    return out.size() > most ? out.substr(0, most - 3) + "..." : out;
}

// The characters of a line that the card's width takes in its widest
// letters; the text is not measured, so lines keep to this count.
constexpr std::size_t kCardLineChars = 80;

// The last message over at most `most` of the card's lines, broken at
// spaces where it can be, instead of running past the card's edge.
std::vector<std::string> messageLines(const std::string& message, std::size_t most) {
    const std::string indent = "  ";  // the lines that go on
    std::string rest = "Last message: " + printable(message, kCardLineChars * most);
    std::vector<std::string> lines;
    while (rest.size() > kCardLineChars && lines.size() + 1 < most) {
        // A space past the indent, or the whole line when a word fills it.
        std::size_t cut = rest.rfind(' ', kCardLineChars);
        if (cut == std::string::npos || cut <= indent.size()) cut = kCardLineChars;
        lines.push_back(rest.substr(0, cut));
        rest = indent + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    if (rest.size() > kCardLineChars) rest = rest.substr(0, kCardLineChars - 3) + "...";
    lines.push_back(rest);
    return lines;
}

}  // namespace

void drawHelpCardBackground(Pixel16* screen, const FrameInputs& inputs) {
    const Pixel16 card = fromRgb888(inputs.pixelFormat, 16, 24, 40),
                  edge = fromRgb888(inputs.pixelFormat, 200, 200, 120);
    for (int y = kTop; y < kBottom; ++y) {
        Pixel16* row = screen + y * kFrameWidth;
        const bool edgeRow = y == kTop || y == kBottom - 1;
        for (int x = kLeft; x < kRight; ++x) row[x] = edgeRow || x == kLeft || x == kRight - 1 ? edge : card;
    }
}

void drawHelpCardText(const FrameInputs& inputs) {
    const EditorState& state = inputs.state;
    const HelpFacts& facts = inputs.helpFacts;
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
    const std::string picture = existence(state.imageFileName, facts.pictureFileThere);
    const std::string lines[] = {
        "Box: x " + std::to_string(state.boxX - state.imageLeft) + ", y " +
            std::to_string(state.boxY - state.imageTop) + " in the picture, " + std::to_string(state.boxWidth) + " x " +
            std::to_string(state.boxHeight),
        std::string("Form: ") + (state.runMode == 1 ? "run (run-length coded)" : "raw") + ", pixels " +
            pixelFormatName(inputs.pixelFormat),
        "Picture: " + (state.imageWidth > 0 ? picture : picture + ", none shown"),
        "Sprite: " + existence(state.spriteFileName, facts.spriteFileThere) + facts.spriteMarks,
    };
    for (const std::string& line : lines) {
        drawText(kTextLeft, y, line.c_str(), 230, 230, 230);
        y += kLineStep;
    }
    // Three lines fill the card; two leave the last for the no-picture line.
    const std::size_t messageRoom = state.imageWidth > 0 && state.imageHeight > 0 ? 3 : 2;
    for (const std::string& line : messageLines(facts.lastReport.empty() ? "none" : facts.lastReport, messageRoom)) {
        drawText(kTextLeft, y, line.c_str(), 230, 230, 230);
        y += kLineStep;
    }
    if (state.imageWidth <= 0 || state.imageHeight <= 0) {
        const std::string noPicture = "No picture shown: " + printable(facts.folder) + " has no readable " +
                                      (state.imageNumber == 0 ? std::string("0.pcx") : state.imageFileName) +
                                      " (any case)";
        drawText(kTextLeft, y, noPicture.c_str(), 255, 160, 160);
    }
    releaseTextDc();
}
