#pragma once

#include "toolbox/storage/CoreEndian.h"

// A byte-order flipper of one kind of record: the record is stored big-endian and handed to the program in the
// processor's order. Flippers live until the process ends.
class MEndianFlipper {
public:
    virtual ~MEndianFlipper() = default;

    // Swaps the record's multi-byte values. currentlyNative tells which order the data is in now, for the counts
    // that say how much of the record to swap.
    virtual void FlipDataSelf(
        OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize, Boolean currentlyNative)
        = 0;

    // The routine given to the system, with the flipper as its reference constant: 0, or the error of the failure
    // the flipper raised (-50 for one that is not the framework's).
    static OSStatus FlipDataProc(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
        Boolean currentlyNative, void* refcon);

    // Installs the flipper for its type of resource; a refusal fails with the system's error.
    void Install(OSType dataType);

protected:
    static void Swap16At(void* data, ByteCount offset);
    static void Swap32At(void* data, ByteCount offset);
    // A 16-bit count at offset, read in native order: before the swap when the data is native, after it otherwise.
    // The count is swapped too.
    static UInt16 SwapCountAt(void* data, ByteCount offset, Boolean currentlyNative);
};

// Records the application keeps big-endian in its preference files.
enum : OSType {
    kWindowPrefType = 'nWin',
    kPalettePrefType = 'PAL*',
    kColourPrefType = 'KVPP',
    kDockWindowPrefType = 'plwn',
    kUserLoginPrefType = 'ULOG'
};

// Installs the flippers of the preference records, once per process.
void InstallPrefRecordFlippers();
