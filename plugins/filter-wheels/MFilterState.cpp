/*
 * Records one number for a device and later sends it back to that device. The meaning of the
 * number depends on the device's kind, so SaveState, RestoreState and GetStateDescription each
 * switch on the kind and have to agree. No device pointer is kept: each use looks the device up
 * through gModule by id and kind, which also works for a state read from a stream. PutTo and
 * GetFrom must handle the same fields in the same order.
 */
#include "MFilterState.h"

#include "CFilterwheelAutoModule.h"
#include "foundation/FailureReporting.h"
#include "foundation/CStream.h"
#include "plugin-host/CPlugLoader.h"

#include <optional>

namespace {

enum : short { kPositionDescription = 12, kShutterOpenDescription = 13, kShutterClosedDescription = 14 };
enum : short { kReservedWords = 8 };

} // namespace

MFilterState::MFilterState(CFilterwheel* device)
{
    QX_ASSERT(device);
    CBetterString deviceName;
    device->GetName(deviceName);
    SetName(deviceName);
    itsID = device->GetID();
    itsDeviceType = device->GetDeviceType();
}

CFilterwheel* MFilterState::FindOwnDevice() const
{
    return gModule ? gModule->FindDevice(itsID, itsDeviceType) : nullptr;
}

void MFilterState::SaveState(CBenchMainDocument*)
{
    CFilterwheel* device = FindOwnDevice();
    // Without its device the state keeps the value it had.
    if (!device)
        return;
    switch (itsDeviceType) {
    case kFilterWheelDevice:
        itsValue = device->GetFilterPosition();
        break;
    case kShutterDevice:
        itsValue = device->GetShutterState();
        break;
    case kApertureDevice:
        itsValue = device->GetAperture();
        break;
    default:
        break;
    }
}

void MFilterState::RestoreState(bool wait, CBenchMainDocument*)
{
    CFilterwheel* device = FindOwnDevice();
    if (!device)
        return;
    const long mode = wait ? 1 : 0;
    // The value goes back through the setter matching the getter in SaveState, and mode 1 asks the
    // device to wait.
    switch (itsDeviceType) {
    case kFilterWheelDevice:
        // Positions count from 1: a wheel that was never set up (no port) knew none when the state was taken.
        if (itsValue > 0)
            device->SetFilterPosition(SInt16(itsValue), mode);
        break;
    case kShutterDevice:
        device->SetShutterState(ShutterState(itsValue), mode);
        break;
    case kApertureDevice:
        device->SetAperture(SInt16(itsValue), mode);
        break;
    default:
        break;
    }
}

CBetterString MFilterState::GetStateDescription() const
{
    short item = 0;
    if (itsDeviceType == kFilterWheelDevice || itsDeviceType == kApertureDevice)
        item = kPositionDescription;
    else if (itsDeviceType == kShutterDevice)
        item = itsValue ? kShutterOpenDescription : kShutterClosedDescription;
    // Item 0 means a kind with no description, and without the manager there is no resource base
    // to read from.
    if (!item || !gModule)
        return CBetterString();
    // The loader is declared at function level so that it still lives while the string is read
    // below.
    std::optional<CPlugLoader> own;
    if (gModule->GetPlugIn())
        own.emplace(gModule->GetPlugIn());
    CBetterString text;
    text.LoadIndString(gModule->GetResBase(), item);
    text.Replace(CBetterString("%1"), name);
    text.Replace(CBetterString("%2"), CBetterString(long(SInt16(itsValue))));
    return text;
}

void MFilterState::PutTo(CStream& stream)
{
    MState::PutTo(stream);
    stream << SInt32(itsID);
    stream << SInt32(itsDeviceType);
    stream << itsValue;
    // Eight zero words, 32 bytes, end the record. GetFrom has to read as many, or whatever follows
    // in the stream would be read from the wrong place.
    for (short n = 0; n < kReservedWords; ++n)
        stream << SInt32(0);
}

void MFilterState::GetFrom(CStream& stream)
{
    MState::GetFrom(stream);
    SInt32 id = 0;
    SInt32 type = 0;
    stream >> id;
    stream >> type;
    stream >> itsValue;
    // The id travels as a signed word and is cast back, so ids with the top bit set survive.
    itsID = UInt32(id);
    itsDeviceType = FWDeviceType(type);
    SInt32 reserved = 0;
    for (short n = 0; n < kReservedWords; ++n)
        stream >> reserved;
}

TCL_DEFINE_CLASS_INFO(MFilterState)
