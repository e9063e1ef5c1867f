#pragma once

// The palettes' background pattern as the preferences record it: the palette record ('PAL*' 128) holds the index
// of an entry of the pattern list 'PPT#' 129; the palette panel edits it, the docks draw with it.

#include "toolbox/base/MacTypes.h"

enum : OSType { kPaletteRecord = 'PAL*' };
enum : SInt16 { kPaletteRecordID = 128, kPalettePatternList = 129 };
// The byte offset of the pattern index in the palette record.
enum : size_t { kPaletteRecordPatternIndex = 6 };

// The pattern id of the palettes' background; 0 when there is no record, no index or no such entry. Cached until
// ForgetPaletteBackPatID.
SInt16 GetPaletteBackPatID();
void ForgetPaletteBackPatID();
