#pragma once
// The files on screen: the picture shown and the sprite F6 read. While
// watching (W, or sprcut --watch), each is looked at four times a second,
// one status call each, and once a change has held still for a look it is
// read again: the picture keeps the box and the view, the sprite its form.
// A version that is half written or cannot be read leaves the one on
// screen and is not tried again until it changes once more.
#include <string>

// Before the frame's keys: which files the last frame showed.
void noteShownFiles();
void toggleWatching();
// After the keys: looks at the files when it is time.
void watchShownFiles();
// The help card's line, "" while not watching.
std::string watchLine();
