#pragma once
// Windows' own rules for the name of one folder entry, kept as plain
// string logic so that both builds test them; the Windows build's writers
// and sprtool's plan of a run's outputs refuse what they forbid.
#include <string>

// Why Windows cannot give `name` (the last part of a path) a file of its
// own, or "" when it can:
// - "is a device name on Windows": CON, PRN, AUX, NUL, COM1 to COM9, LPT1
//   to LPT9 (and COM and LPT with a superscript 1, 2 or 3), CONIN$ and
//   CONOUT$, in any case, alone or before an extension ("aux.SPR",
//   "com1 .png"): the system opens the device, not a file.
// - "ends in a dot or a space, which Windows drops": "hero.spr." would be
//   written as hero.spr, another name's file.
// NUL alone, in any case, is the one exception: it stays the device that
// takes bytes and keeps none, as /dev/null is on Linux.
std::string windowsNameProblem(const std::string& name);
