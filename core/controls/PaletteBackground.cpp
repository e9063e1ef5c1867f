/*
 * Looks up the pattern id once and keeps it in a file-wide variable, where a negative value means
 * not yet known; a changed record takes effect only after ForgetPaletteBackPatID.
 */
#include "controls/PaletteBackground.h"

#include "foundation/Preferences.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"
#include "views/PatternMenus.h"

namespace {

SInt16 gPaletteBackPatID = -1;

} // namespace

SInt16 GetPaletteBackPatID()
{
    if (gPaletteBackPatID >= 0)
        return gPaletteBackPatID;
    // Without a record the 0 is not cached, so the next call looks again.
    Handle record = GetPrefResource(kPaletteRecord, kPaletteRecordID, kUserPrefLevel);
    if (!record)
        return 0;
    // The index fills bytes 6 and 7, so a shorter record counts as index 0.
    SInt16 index = GetHandleSize(record) >= 8 ? toolbox::LoadSignedHost16(*record + kPaletteRecordPatternIndex) : 0;
    DisposeHandle(record);
    gPaletteBackPatID = GetIndCPatternID(kPalettePatternList, index);
    return gPaletteBackPatID;
}

void ForgetPaletteBackPatID()
{
    gPaletteBackPatID = -1;
}
