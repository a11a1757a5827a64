#pragma once
// The display device: a flip chain of two 640 x 480 Pixel16 buffers, the
// background tile, text on the back buffer, and presenting.
//
// Within a frame: blitTile any number of times; lockBackBuffer, pixel writes,
// unlockBackBuffer; acquireTextDc, drawText, releaseTextDc; present. The lock
// and the text context exclude each other. A call out of that order is a
// programming error: it asserts in debug builds and is refused in release
// builds (lockBackBuffer then gives nullptr).
#include <cstdint>
#include <string>

#include "formats/limits.h"
#include "formats/pixel_format.h"

constexpr int kTileSize = 32;

// Takes the screen over. False with the reason when it cannot.
bool openDisplay(std::string& error);
// Finds the screen's layout: white is written through the platform's own
// drawing and read back; 0xFFFF means Rgb565, anything else Rgb555.
PixelFormat probePixelFormat();

// The back buffer's pixel (x, y) is at index y * 640 + x from this address,
// valid until unlockBackBuffer.
Pixel16* lockBackBuffer();
void unlockBackBuffer();

// Copies a width x height block (row-major) into the tile surface.
void createTileSurface(const Pixel16* pixels, int16_t width, int16_t height);
// Copies the tile surface's top-left 32 x 32 pixels, opaque, to (x, y);
// what falls outside the back buffer is not drawn, and a tile surface
// smaller than 32 x 32 (or none) draws nothing.
void blitTile(int32_t x, int32_t y);
// True once a tile surface of at least 32 x 32 exists, so blitTile draws.
bool tileSurfaceReady();

void acquireTextDc();
// Draws code page 949 text with its top-left at (x, y) in colour (r, g, b),
// using only the low 8 bits of each; pixels between the strokes keep their
// values and the text is cut off at the buffer's edges.
void drawText(int32_t x, int32_t y, const char* text, uint32_t r, uint32_t g, uint32_t b);
void releaseTextDc();

// Shows the back buffer; afterwards the back buffer holds the frame shown
// before this one, so a frame paints all of it, or mends only what it knows
// that frame to hold differently. The platform is told whether the buffer
// was drawn to, so an untouched frame is neither compared nor sent.
void present();

// A drawer may name what a frame was drawn from, as bytes: its key. The
// device keeps the key of the frame each buffer holds, so that a frame both
// buffers hold need not be drawn again. Drawing into the back buffer takes
// its key away; noteBackBufferKey names the frame drawn, before present.
void noteBackBufferKey(const std::string& key);
bool bothBuffersHold(const std::string& key);
// Neither buffer holds a named frame (a frame drawn unnamed, or a screen
// drawn behind the drawer's back).
void forgetBufferKeys();

// The state of a new process: closed, no tile surface, no keys.
void resetDisplay();
