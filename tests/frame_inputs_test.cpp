// The frame is keyed on the value it is drawn from: an input changed alone
// gets the frame drawn again, so that what is shown is what a whole draw
// gives, never the frame from before the change.
#include "editor/frame_inputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "editor/editor_state.h"
#include "editor/frame.h"
#include "editor/picture.h"
#include "editor/report.h"
#include "editor/sprites.h"
#include "formats/sprite_file.h"
#include "program_run.h"
#include "scratch_folder.h"

namespace {

struct Shown {
    std::vector<uint16_t> pixels;
    std::vector<std::string> texts;
    bool operator==(const Shown&) const = default;
};

Shown shown() { return {headless::lastFrame(), headless::lastFrameTexts()}; }

void writeSprite(const std::string& name, int16_t width, int16_t height, unsigned seed) {
    std::vector<Pixel16> pixels(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Pixel16(i % 5 == 0 ? 0 : i * seed + 1);
    writeBytes(name, encodeSprite(SpriteForm::Raw, pixels.data(), width, height, PixelFormat::Rgb565));
}

// A 200 x 150 picture amid the tiles, the box in it, the panel with its
// text and F6's sprite: every layer of the plain frame shows.
void startWithEveryLayerShown() {
    startEditorWithoutLoop();
    writePicture("0.pcx", makeNoisePicture(200, 150, 1));
    writeSprite("init_spr.spr", 32, 32, 3);
    writeSprite("menu.spr", 150, 120, 5);
    writeSprite("0.SPR", 40, 30, 7);
    Editor& editor = currentEditor();
    loadPicture("0.pcx");
    loadTileSprite();
    loadPanelSprite();
    editor.boxColour = defaultBoxColour(editor.pixelFormat);
    std::snprintf(editor.spriteFileName, sizeof editor.spriteFileName, "0.SPR");
    loadSprite();
    editor.spriteLoaded = 1;
    editor.panelVisible = 1;
}

struct Input {
    const char* what;
    std::function<void(Editor&)> change;
    std::function<void(Editor&)> before = {};  // what the frames before the change show
};

TEST(FrameInputs, EachInputChangedAloneIsDrawnAgain) {
    ScratchFolder folder;
    const Input inputs[] = {
        {"box x", [](Editor& e) { e.boxX += 3; }},
        {"box y", [](Editor& e) { e.boxY += 3; }},
        {"box width", [](Editor& e) { e.boxWidth -= 5; }},
        {"box height", [](Editor& e) { e.boxHeight -= 5; }},
        {"box colour", [](Editor& e) { e.boxColour = Pixel16(e.boxColour + 0x0421); }},
        {"picture's left", [](Editor& e) { e.imageLeft += 2; }},
        {"picture's top", [](Editor& e) { e.imageTop += 2; }},
        {"picture's width", [](Editor& e) { e.imageWidth -= 1; }},
        {"picture's height", [](Editor& e) { e.imageHeight -= 1; }},
        {"sprite number", [](Editor& e) { e.spriteNumber = 1; }},
        {"picture file name", [](Editor& e) { std::strcpy(e.imageFileName, "7.PCX"); }},
        {"run form", [](Editor& e) { e.runMode = 1; }},
        {"F6's sprite shown", [](Editor& e) { e.spriteLoaded = 0; }},
        {"panel shown", [](Editor& e) { e.panelVisible = 0; }},
        {"the picture's pixels, its size and place the same",
         [](Editor&) {
             writePicture("1.PCX", makeNoisePicture(200, 150, 2));
             loadPicture("1.PCX");
         }},
        {"F6's sprite's pixels",
         [](Editor&) {
             writeSprite("0.SPR", 40, 30, 11);
             loadSprite();
         }},
        {"the panel sprite's pixels",
         [](Editor&) {
             writeSprite("menu.spr", 150, 120, 13);
             loadPanelSprite();
         }},
        {"the tile",
         [](Editor&) {
             writeSprite("init_spr.spr", 32, 32, 17);
             loadTileSprite();
         }},
        {"large pictures (the panel in picture pixels)", [](Editor&) { editorSettings.largePictures = true; }},
        {"magnified view", [](Editor& e) { e.view.zoom = true; }},
        {"overview", [](Editor& e) { e.view.overview = true; }},
        {"help card", [](Editor& e) { e.view.help = true; }},
        {"the help card's last message", [](Editor&) { reportProblem("a new line"); },
         [](Editor& e) { e.view.help = true; }},
        {"the help card's sprite file gone", [](Editor&) { std::remove("0.SPR"); },
         [](Editor& e) { e.view.help = true; }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.what);
        testing::internal::CaptureStderr();
        startWithEveryLayerShown();
        Editor& editor = currentEditor();
        if (input.before) input.before(editor);
        runFrame();
        runFrame();  // both buffers hold the frame
        const Shown before = shown();
        input.change(editor);
        runFrame();
        const Shown after = shown();
        forgetBufferKeys();
        runFrame();
        const Shown whole = shown();
        editorSettings.largePictures = false;
        testing::internal::GetCapturedStderr();
        EXPECT_NE(whole, before) << "the change shows";
        EXPECT_TRUE(after == whole) << "the frame after the change is the frame drawn whole";
    }
}

// The key is made of the value's fields, not its bytes: a copy, whose
// padding may hold anything, has the same key; texts that would run into
// each other (a text's end taken for the next one's start) do not.
TEST(FrameInputs, KeysAreTheFieldsOfTheValue) {
    FrameInputs a;
    a.helpFacts.lastReport = "ab", a.helpFacts.folder = "c";
    const FrameInputs copy = a;
    FrameInputs b = a;
    b.helpFacts.lastReport = "a", b.helpFacts.folder = "bc";
    EXPECT_EQ(frameKey(copy), frameKey(a));
    EXPECT_NE(frameKey(b), frameKey(a));
}

}  // namespace
