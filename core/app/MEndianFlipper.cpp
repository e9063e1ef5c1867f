#include "app/MEndianFlipper.h"

#include "app/MDockWInfoFlipper.h"
#include "app/MFixedRecordFlipper.h"
#include "app/MUserLoginPrefsFlipper.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/MacErrors.h"

#include <cstring>

OSStatus MEndianFlipper::FlipDataProc(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
    Boolean currentlyNative, void* refcon)
{
    try {
        QX_ASSERT(dataPtr);
        static_cast<MEndianFlipper*>(refcon)->FlipDataSelf(
            dataDomain, dataType, id, dataPtr, dataSize, currentlyNative);
    } catch (const CException& failure) {
        return OSStatus(failure.error);
    } catch (...) {
        return paramErr;
    }
    return noErr;
}

void MEndianFlipper::Install(OSType dataType)
{
    FailIfOSErr(CoreEndianInstallFlipper(kCoreEndianResourceManagerDomain, dataType, FlipDataProc, this));
}

void MEndianFlipper::Swap16At(void* data, ByteCount offset)
{
    UInt16 value;
    std::memcpy(&value, static_cast<UInt8*>(data) + offset, sizeof value);
    value = toolbox::SwapBytes16(value);
    std::memcpy(static_cast<UInt8*>(data) + offset, &value, sizeof value);
}

void MEndianFlipper::Swap32At(void* data, ByteCount offset)
{
    UInt32 value;
    std::memcpy(&value, static_cast<UInt8*>(data) + offset, sizeof value);
    value = toolbox::SwapBytes32(value);
    std::memcpy(static_cast<UInt8*>(data) + offset, &value, sizeof value);
}

UInt16 MEndianFlipper::SwapCountAt(void* data, ByteCount offset, Boolean currentlyNative)
{
    UInt16 count;
    if (currentlyNative)
        std::memcpy(&count, static_cast<UInt8*>(data) + offset, sizeof count);
    Swap16At(data, offset);
    if (!currentlyNative)
        std::memcpy(&count, static_cast<UInt8*>(data) + offset, sizeof count);
    return count;
}

void InstallPrefRecordFlippers()
{
    // The window record: eight 16-bit values at bytes 2-17. The palette record: four at bytes 0-7. The general
    // display record: eighteen, all of it.
    static MFixedRecordFlipper windows(26, 2, 8);
    static MFixedRecordFlipper palettes(16, 0, 4);
    static MFixedRecordFlipper colours(36, 0, 18);
    static MDockWInfoFlipper dockWindows;
    static MUserLoginPrefsFlipper userLogins;
    windows.Install(kWindowPrefType);
    palettes.Install(kPalettePrefType);
    colours.Install(kColourPrefType);
    dockWindows.Install(kDockWindowPrefType);
    userLogins.Install(kUserLoginPrefType);
}
