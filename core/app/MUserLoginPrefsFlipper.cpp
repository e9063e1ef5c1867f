/*
 * Swaps the byte order of the count and of each entry's three multi-byte fields in place, once the
 * count is known to fit the block.
 */
#include "app/MUserLoginPrefsFlipper.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

namespace {

enum : SInt16 { kUserListID = 128 };
enum : ByteCount {
    kEntriesOffset = 2,
    kEntrySize = 58,
    kShortOffset = 48,
    kFirstLongOffset = 50,
    kSecondLongOffset = 54
};

} // namespace

void MUserLoginPrefsFlipper::FlipDataSelf(
    OSType, OSType, SInt16 id, void* dataPtr, ByteCount dataSize, Boolean currentlyNative)
{
    if (id != kUserListID)
        return;
    if (dataSize < kEntriesOffset)
        Failure(paramErr, 0);
    UInt16 count = SwapCountAt(dataPtr, 0, currentlyNative);
    // Counts whole entries only: 118 bytes hold (118 - 2) / 58 = 2, so a count of 3 fails.
    if (count > (dataSize - kEntriesOffset) / kEntrySize) {
        // A second swap puts the count back.
        Swap16At(dataPtr, 0);
        Failure(paramErr, 0);
    }
    for (ByteCount entry = 0; entry < count; ++entry) {
        ByteCount start = kEntriesOffset + entry * kEntrySize;
        Swap16At(dataPtr, start + kShortOffset);
        Swap32At(dataPtr, start + kFirstLongOffset);
        Swap32At(dataPtr, start + kSecondLongOffset);
    }
}
