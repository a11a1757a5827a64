#pragma once
// Every key of the editor and what it does, for the help card and for
// `sprcut --help`. Plain ASCII.

struct KeyHelp {
    const char* keys;
    const char* does;
};

extern const KeyHelp kKeyHelp[];
extern const int kKeyHelpCount;
