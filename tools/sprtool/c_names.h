#pragma once
// Names and text that C and C++ source written by sprtool may hold: its
// own identifiers, text in comments and the name in an #include.
#include <string>

// [A-Za-z_][A-Za-z0-9_]*
bool isCIdentifier(const std::string& name);

// True for a name a program cannot give an object of its own at file
// scope: keywords of C99, C11, C23 and C++ (through C++23), the names
// reserved to the compiler (a leading underscore, a double one anywhere,
// a POSIX `_t` type), what the C library and its standard headers declare
// or define (uint16_t, INT32_MAX, size_t, NULL, free, printf, main ...) and
// the macros compilers predefine outside strict modes (unix, linux).
bool isClaimedCName(const std::string& name);

// Any text as part of a C identifier: letters and digits stay, each other
// run of ASCII becomes one '_', a character beyond ASCII its code point
// as C's universal character names spell it (u and four hex digits, U and
// eight above FFFF), a byte that is not UTF-8 x and two hex digits; no
// '_' at either end. "hero-walk" gives hero_walk, "히어로" uD788uC5B4uB85C.
std::string identifierPart(const std::string& text);

// Text for inside a /* */ comment on one line: control characters become
// spaces, "*/" and "/*" get a space inside, and so does "??", so that no
// trigraph forms; valid UTF-8 stays, other bytes become '?'.
std::string commentText(const std::string& text);

// True when the name can stand between the quotes of an #include: printable
// ASCII or UTF-8, without ", ', \, //, /* or ??.
bool isIncludableName(const std::string& name);
