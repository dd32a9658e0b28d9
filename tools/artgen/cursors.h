#pragma once

#include "objects.h"
#include "picture.h"

namespace artgen {

// The brush as the cursor draws it (and the tool button, chunkier).
extern const BrushShape kCursorBrush;

// The tool cursors: each a colour picture on black and its mask, white where the cursor is
// transparent. Key-coloured areas are left for the program to flood with the current colour.
Pictures makeCursors();

} // namespace artgen
