#pragma once
// Fitting the box to what the picture holds: non-black pixels are the
// sprite, black is transparent.

// Shrinks the box to the bounding box of the non-black pixels inside it;
// unchanged when there are none.
void shrinkBoxToSprite();
// Makes the box the bounding box of every object (8-connected non-black
// pixels) with a pixel inside it; unchanged when none has. Done again, it
// takes in what now lies inside.
void growBoxToObjects();
