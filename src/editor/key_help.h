#pragma once
// Every key of the editor and what it does, for the help card and for
// `sprcut --help`. Plain ASCII.

struct KeyHelp {
    const char* keys;
    const char* does;
};

extern const KeyHelp kKeyHelp[];
extern const int kKeyHelpCount;
// The keys of the cut list, the preview and the watched files; the help
// card lists them once any of these is in use.
extern const KeyHelp kWorkKeyHelp[];
extern const int kWorkKeyHelpCount;
