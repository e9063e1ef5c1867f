/*
 * Copies a device's settings into a record, streams that record, and applies it to a device again.
 * Filters come from the device's palette rather than from the device, so they are added separately
 * through SetFilters and restored through the module's palette lookup. PutTo and GetFrom share one
 * field order. Filters are matched purely by their place in the list.
 */
#include "MFilterwheelDevicePrefData.h"

#include "CFilterwheelAutoModule.h"
#include "CFilterwheelPalette.h"
#include "foundation/CStream.h"
#include "foundation/FailureReporting.h"

#include <cstring>

MFilterwheelDevicePrefData::MFilterwheelDevicePrefData(CFilterwheel& device)
    : itsID(device.GetID())
    , itsDeviceType(device.GetDeviceType())
    , itsSyncWithCapture(device.itsSyncWithCapture)
{
    device.GetUserName(itsUserName);
}

void MFilterwheelDevicePrefData::SetFilters(CPtrArray<COpticalFilter>& filters)
{
    for (long n = 1; n <= filters.GetNumItems(); ++n)
        itsFilters.emplace_back(*filters.NthItem(n));
}

void MFilterwheelDevicePrefData::PutTo(CStream& stream) const
{
    stream.PutLong(SInt32(itsID));
    stream.PutLong(SInt32(itsDeviceType));
    stream.PutStr255(itsUserName);
    stream.PutChar(itsSyncWithCapture ? 1 : 0);
    stream.PutLong(SInt32(itsFilters.size()));
    for (const MOpticalFilterPrefData& filter : itsFilters)
        filter.PutTo(stream);
}

void MFilterwheelDevicePrefData::GetFrom(CStream& stream)
{
    // The fixed start is id, kind and the name's length byte, 9 bytes in all.
    stream.CheckRemaining(4 + 4 + 1);
    const UInt32 id = UInt32(stream.GetLong());
    const FWDeviceType type = FWDeviceType(stream.GetLong());
    Str255 userName;
    userName[0] = (unsigned char)stream.GetChar();
    // What must follow is the name, one flag byte and the four-byte filter count: a name of 5
    // letters needs 10 bytes.
    stream.CheckRemaining(userName[0] + 1 + 4);
    stream.GetRaw(userName + 1, userName[0]);
    const bool sync = stream.GetChar() != 0;
    const UInt32 count = UInt32(stream.GetLong());
    // Each filter takes at least its fixed part: a count beyond what is left is damage, not a reason to read on.
    if (count > UInt32(stream.Remaining() / MOpticalFilterPrefData::kLeastRecordSize))
        CStream::FailStream(kStreamNoMoreData);
    // Everything is read into locals first, so a filter that fails to read leaves the members
    // untouched.
    std::vector<MOpticalFilterPrefData> filters(count);
    for (MOpticalFilterPrefData& filter : filters)
        filter.GetFrom(stream);
    itsID = id;
    itsDeviceType = type;
    std::memcpy(itsUserName, userName, userName[0] + 1);
    itsSyncWithCapture = sync;
    itsFilters.insert(itsFilters.end(), filters.begin(), filters.end());
}

void MFilterwheelDevicePrefData::RestoreDevice(CFilterwheel& device, CFilterwheelAutoModule* module) const
{
    device.SetUserName(itsUserName);
    device.itsSyncWithCapture = itsSyncWithCapture;
    RestoreFiltersForDevice(device, module);
}

void MFilterwheelDevicePrefData::RestoreFiltersForDevice(CFilterwheel& device, CFilterwheelAutoModule* module) const
{
    QX_ASSERT(module);
    CFilterwheelPalette* palette = module->FindPalette(device.GetID());
    CPtrArray<COpticalFilter>* filters = palette ? palette->GetFilterList() : nullptr;
    // With 6 filters stored and 10 shown, nothing is applied, since the places could no longer be
    // matched.
    if (!filters || filters->GetNumItems() != long(itsFilters.size()))
        return;
    // The palette's list counts from 1, the vector from 0.
    for (long n = 1; n <= filters->GetNumItems(); ++n)
        itsFilters[size_t(n - 1)].ApplyTo(*filters->NthItem(n));
}
