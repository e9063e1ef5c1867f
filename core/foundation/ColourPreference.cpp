/*
 * Serves the colour preference from a handle cached at first use, falling back on built-in
 * defaults, and hands each caller a copy so that the cache stays private.
 */
#include "foundation/ColourPreference.h"

#include "foundation/Failure.h"
#include "foundation/Preferences.h"

namespace {

Handle gColourPrefs = nullptr;

} // namespace

Handle DefaultColourRecord()
{
    return MakePanelRecord(kColourPrefSize,
        { 0xBBBB, 0xBBBB, 0xBBBB, 0x6666, 0xFFFF, 0xCCCC, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0, 1, 0, 0, 0, 128 });
}

Handle GetColourPref(SInt16 descriptorID)
{
    // Other descriptors bypass the cache.
    if (descriptorID != kColourPrefDescriptor)
        return GetDescribedPref(descriptorID, kUserPrefLevel);
    if (!gColourPrefs) {
        gColourPrefs = GetDescribedPref(kColourPrefDescriptor, kUserPrefLevel);
        if (!gColourPrefs)
            gColourPrefs = DefaultColourRecord();
        if (!gColourPrefs)
            Failure(memFullErr, 0);
    }
    // HandToHand replaces the handle variable it is given with the duplicate, so it works on a
    // local and leaves the cache pointing at its own record.
    Handle copy = gColourPrefs;
    if (HandToHand(&copy) != noErr)
        Failure(memFullErr, 0);
    return copy;
}

void ForgetColourPref()
{
    if (gColourPrefs)
        DisposeHandle(gColourPrefs);
    gColourPrefs = nullptr;
}
