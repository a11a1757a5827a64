#pragma once
// The working folder's cut list as the editor keeps it. It is read again
// whenever the file changed, and changed by reading it fresh, changing
// that and writing it whole as a sprite is written (a temporary renamed
// over it), so that an edit made by hand meanwhile is never written over.
// A list that cannot be read is left as it is, and says why.
#include <functional>
#include <string>

#include "editor/work_state.h"
#include "formats/cut_list.h"

// The list as the file holds it: looked at again once 250 ms have passed,
// or at once when `fresh`.
const CutListCache& currentCutList(bool fresh = false);
// True when F5 records its sprites: --cut-list, a list in the folder, or
// a name or pivot given.
bool keepingCutList();
void startCutList();
// The record of the sprite number in the list, or nullptr.
const CutRecord* recordOf(int spriteNumber);
// Changes the list on disk. False with the reason when the list cannot be
// read (it stays as it is) or written; `refused` tells the first apart.
bool changeCutList(const std::function<void(CutList&)>& change, std::string& why, bool* refused = nullptr);
