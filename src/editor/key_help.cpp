/*
 * Holds the key help texts as two constant tables with their lengths; the header's extern
 * declarations give these const objects external linkage, without which other files could not link
 * to them.
 */
#include "editor/key_help.h"

// The help card draws one 16-pixel line per row, in this order. With 19 rows its last message line
// ends at y 460 of 468, so a twentieth would overrun the edge.
const KeyHelp kKeyHelp[] = {
    {"Arrows", "move the box a pixel each frame"},
    {"Delete / PgDn", "box narrower / wider"},
    {"Home / End", "box lower / higher"},
    {"Shift + those", "one step a press (held: repeats)"},
    {"Ctrl + arrow", "move by the box's width or height"},
    {"F1 / F2", "sprite number up / down"},
    {"F3 / F4", "next / previous picture N.PCX"},
    {"F5", "save the box to N.SPR"},
    {"F6", "read N.SPR back, show it bottom right"},
    {"F9 / F10", "raw or run form, outline colour up / down"},
    {"Shift + F9", "switch the form once"},
    {"F8 / Shift + F8", "info panel (with Shift: once a press)"},
    {"Z", "zoom around the box"},
    {"C / O", "view centred on the box / overview"},
    {"Wheel", "scroll, box along (Shift: across)"},
    {"T / G", "fit box to the sprite / grow to objects"},
    {"Mouse", "left drag: new box, right drag: move it"},
    {"H", "this card"},
    {"Escape", "quit"},
};

// Counted here because the header declares the array without a size, so sizeof works only beside
// the definition.
const int kKeyHelpCount = static_cast<int>(sizeof kKeyHelp / sizeof kKeyHelp[0]);

// Kept short: the card starts this column at x 436 and ends at 616.
const KeyHelp kWorkKeyHelp[] = {
    {"N", "name the sprite"},     {"P", "pivot: arrows, click"},   {"U", "undo F5's overwrite"},
    {"A", "play row / next tag"}, {"- / +", "preview frame rate"}, {"W", "watch the files"},
};

const int kWorkKeyHelpCount = static_cast<int>(sizeof kWorkKeyHelp / sizeof kWorkKeyHelp[0]);
