#pragma once
// Reading the current picture into the picture buffer.

// Names the picture file after imageNumber ("%d.PCX"), then reads `path`.
// A picture that decodes whole replaces the current one, is centred on the
// screen and gets the initial box (half its size, centred on it). A missing
// or refused file leaves everything as it was but the file name.
void loadPicture(const char* path);
