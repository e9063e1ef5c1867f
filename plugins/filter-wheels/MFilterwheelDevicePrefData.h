#pragma once

// The stored description of one filter device, matched to the device by its id: the user's name for it, whether
// it follows capture, and the filter in each of its positions.

#include "MOpticalFilterPrefData.h"
#include "foundation/CPtrArray.h"
#include "shared/devices/CFilterwheel.h"

#include <vector>

class CFilterwheelAutoModule;
class CStream;

class MFilterwheelDevicePrefData {
public:
    MFilterwheelDevicePrefData() = default;
    // The device's id, kind, user name and capture flag; no filters.
    explicit MFilterwheelDevicePrefData(CFilterwheel& device);

    // Appends one description per filter, in list order.
    void SetFilters(CPtrArray<COpticalFilter>& filters);
    const std::vector<MOpticalFilterPrefData>& GetFilters() const { return itsFilters; }

    // Id, kind, user name, capture flag, the number of filters and the filters; big-endian.
    void PutTo(CStream& stream) const;
    // Reads a whole record or fails, leaving this one as it was: every count and length is checked against what
    // the stream still holds.
    void GetFrom(CStream& stream);

    // Gives the device the stored user name and capture flag, then its palette's filters.
    void RestoreDevice(CFilterwheel& device, CFilterwheelAutoModule* module) const;
    // Describes the wheel's positions, only when the stored filters are as many as its palette shows.
    void RestoreFiltersForDevice(CFilterwheel& device, CFilterwheelAutoModule* module) const;

    UInt32 itsID = 0x3F3F3F3F; // '????'
    FWDeviceType itsDeviceType = kFilterWheelDevice;
    Str255 itsUserName = { 0 };
    bool itsSyncWithCapture = false;

private:
    std::vector<MOpticalFilterPrefData> itsFilters;
};
