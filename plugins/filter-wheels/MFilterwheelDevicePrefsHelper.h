#pragma once

// Keeps what the user told the filter-wheel manager about each device (user name, capture flag, the filter in each
// wheel position) and the global filter set from one run to the next, in the preference record 'fwdc' 12701.
// Devices are matched to their records by id; the records of devices absent in a run are kept and written back
// unchanged. Saving and restoring never report a failure: a failed save leaves the old record, a damaged record
// restores what was read before the damage.

#include "MFilterwheelDevicePrefData.h"

#include <map>

class CFilterwheelAutoModule;
class CStream;

class MFilterwheelDevicePrefsHelper {
public:
    enum : OSType { kRecordType = 'fwdc' };
    enum : short { kRecordID = 12701 };

    explicit MFilterwheelDevicePrefsHelper(CFilterwheelAutoModule& module);
    virtual ~MFilterwheelDevicePrefsHelper() = default;

    virtual void SaveFWDevicePrefs();
    virtual void RestoreFWDevicePrefs();
    // Replaces the record of every listed device by the device's present description.
    virtual void UpdateFWDevicePrefDataMapFromDevices();
    virtual void RestoreDevicesFromFWDevicePrefDataMap();
    virtual void WriteFWDevicePrefDataMapToStream(CStream& stream);
    // Adds the records read to the map (a record already there for an id stays). A damaged record stops the
    // reading with a failure; the records read before it are kept.
    virtual void ReadFWDevicePrefDataMapFromStream(CStream& stream);
    virtual void WriteGlobalFiltersToStream(CStream& stream);
    virtual void RestoreGlobalFiltersFromStream(CStream& stream);

    const std::map<UInt32, MFilterwheelDevicePrefData>& GetRecords() const { return itsRecords; }

private:
    CFilterwheelAutoModule& itsModule;
    std::map<UInt32, MFilterwheelDevicePrefData> itsRecords;
};
