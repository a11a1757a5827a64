#pragma once
// The editor's sprite files: saving the capture, reading a sprite back, and
// the two resource sprites read at start-up.

// Writes the capture to spriteFileName in the form runMode selects. The old
// file stays whole if the save fails.
void saveSprite();
// Reads spriteFileName in the form runMode selects into the loaded sprite.
// A missing or refused file leaves the loaded sprite as it was.
void loadSprite();
// "init_spr.spr" (raw form) becomes the background tile. False when there
// is no such file (one that cannot be used is there).
bool loadTileSprite();
// "menu.spr" (raw form) becomes the panel's background; false likewise.
bool loadPanelSprite();
