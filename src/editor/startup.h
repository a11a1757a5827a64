#pragma once
// The editor's start: the display's pixel layout, the first picture, the
// background tile and the panel, the outline colour and the file names.
// The display must be open.
void startEditor();
