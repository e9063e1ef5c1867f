#pragma once

// The busy cursors that long operations show, and the colour cursors of the image tools.

#include "toolbox/events/ColorCursors.h"

// An animated cursor ('acur'): its frame count, the current frame, then per frame the 'CURS' number in the high
// 16 bits, replaced by the cursor's handle once loaded.
struct Acur {
    SInt16 frameCount;
    SInt16 currentFrame;
    Handle frames[1];
};
typedef Acur** AcurHandle;

// 'acur' 128 (watch), 129 (beach ball) and 130 (diskette), loaded by AppCursorInit.
extern Handle gWatchSpinner;
extern Handle gBallSpinner;
extern Handle gDiskSpinner;

enum { kColourCursorCount = 4 };
// 'crsr' 10250 (open hand), 10251 (zoom in), 14347 (zoom out) and 131 (closed hand); null where one is missing.
extern CCrsrHandle gColourCursors[kColourCursorCount];

void AppCursorInit();
void LoadColourCursors();
// The 'acur' with its frames' cursors in place of their numbers, detached and kept; null when it or a frame's
// cursor is missing.
Handle InitAnimatedCursor(short acurID);

// On a system that shows its own busy cursor (the import flags' onMacOSX) these leave the cursor alone and nothing
// animates; otherwise each call shows the next frame of its spinner.
void SetWatchCursor();
void SetBeachBallCursor();
void SetDisketteCursor();
void StopCursorAnimation();
Boolean CursorAnimating();
