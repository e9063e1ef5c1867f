/*
 * Loads the busy and colour cursors from resources and steps the busy ones frame by frame. Each
 * spinner is a handle whose frame list is filled with loaded cursor handles, so a step only
 * advances an index and sets the cursor. gAnimating remembers the spinner last shown, which lets
 * StopCursorAnimation bring back the arrow only when one was running. AppCursorInit has to run
 * before a spinner can show anything.
 */
#include "views/BusyCursors.h"

#include "foundation/SystemChecks.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"

Handle gWatchSpinner = nullptr;
Handle gBallSpinner = nullptr;
Handle gDiskSpinner = nullptr;
CCrsrHandle gColourCursors[kColourCursorCount] = {};

namespace {

enum : short { kWatchAcur = 128, kBallAcur = 129, kDiskAcur = 130 };
const short kColourCursorIDs[kColourCursorCount] = { 10250, 10251, 14347, 131 };
// The stored form: two 16-bit numbers, then 4 bytes per frame.
enum : long { kAcurHeader = 4, kFrameBytes = 4 };

// Borrowed from one of the three spinner globals, never owned; null while nothing animates.
Handle gAnimating = nullptr;

void ShowNextFrame(Handle spinner)
{
    if (gImportFlags.onMacOSX || !spinner)
        return;
    Acur* cursor = reinterpret_cast<Acur*>(*spinner);
    if (cursor->frameCount <= 0)
        return;
    // The index moves before the cursor is set, so a fresh spinner of 4 frames shows 1, 2, 3, then
    // 0.
    cursor->currentFrame = SInt16((cursor->currentFrame + 1) % cursor->frameCount);
    SetCursor(*reinterpret_cast<CursHandle>(cursor->frames[cursor->currentFrame]));
    gAnimating = spinner;
}

} // namespace

Handle InitAnimatedCursor(short acurID)
{
    Handle stored = GetResource('acur', acurID);
    if (!stored)
        return nullptr;
    Size size = GetHandleSize(stored);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*stored);
    // A resource too short for its header gets -1 and is refused like an empty one. With 8 frames
    // it must hold at least 4 + 8 × 4 = 36 bytes.
    SInt16 count = size >= kAcurHeader ? SInt16(toolbox::LoadBE16(bytes)) : SInt16(-1);
    if (count <= 0 || size < kAcurHeader + count * kFrameBytes) {
        ReleaseResource(stored);
        return nullptr;
    }
    // Acur already has room for one frame, hence count - 1 more. The block is cleared so that
    // frames the loop never reaches are null in the cleanup below.
    Handle loaded = NewHandleClear(Size(sizeof(Acur) + sizeof(Handle) * size_t(count - 1)));
    if (!loaded) {
        ReleaseResource(stored);
        return nullptr;
    }
    Acur* cursor = reinterpret_cast<Acur*>(*loaded);
    cursor->frameCount = count;
    cursor->currentFrame = 0;
    bool complete = true;
    for (SInt16 frame = 0; frame < count && complete; ++frame) {
        // The number is in the first two of the frame's 4 bytes: frame 2 is read at offset 12.
        short cursID = short(toolbox::LoadBE16(bytes + kAcurHeader + frame * kFrameBytes));
        cursor->frames[frame] = GetDetachedResource('CURS', cursID);
        if (cursor->frames[frame])
            HNoPurge(cursor->frames[frame]);
        complete = cursor->frames[frame] != nullptr;
    }
    ReleaseResource(stored);
    if (!complete) {
        for (SInt16 frame = 0; frame < count; ++frame)
            DisposeHandle(cursor->frames[frame]);
        DisposeHandle(loaded);
        return nullptr;
    }
    return loaded;
}

void AppCursorInit()
{
    // One loaded spinner is enough to skip the rest; after all three failed, a later call tries
    // again.
    if (gWatchSpinner || gBallSpinner || gDiskSpinner)
        return;
    gWatchSpinner = InitAnimatedCursor(kWatchAcur);
    gBallSpinner = InitAnimatedCursor(kBallAcur);
    gDiskSpinner = InitAnimatedCursor(kDiskAcur);
}

void LoadColourCursors()
{
    for (int index = 0; index < kColourCursorCount; ++index) {
        if (!gColourCursors[index])
            gColourCursors[index] = GetCCursor(kColourCursorIDs[index]);
    }
}

void SetWatchCursor()
{
    ShowNextFrame(gWatchSpinner);
}

void SetBeachBallCursor()
{
    ShowNextFrame(gBallSpinner);
}

void SetDisketteCursor()
{
    ShowNextFrame(gDiskSpinner);
}

void StopCursorAnimation()
{
    if (!gAnimating)
        return;
    gAnimating = nullptr;
    InitCursor();
}

Boolean CursorAnimating()
{
    return gAnimating != nullptr;
}
