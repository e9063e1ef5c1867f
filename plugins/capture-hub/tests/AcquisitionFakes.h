#pragma once

// A focus drive, filter devices and device modules that note what the acquisition asks of them.

#include "foundation/Failure.h"
#include "plugin-host/CPlugIn.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/CFocusDrive.h"
#include "shared/devices/MGenericFilterwheel.h"

#include <utility>
#include <vector>

namespace acquisition_test {

class FakeFocusDrive : public CFocusDrive {
public:
    FakeFocusDrive() { itsName = "Test drive"; }
    long GetZUpperLimit() override { return upper; }
    long GetZLowerLimit() override { return lower; }
    bool HasUpperLimit() override { return limitsSet || upperSet; }
    bool HasLowerLimit() override { return limitsSet; }
    void MoveToZPos(long position, unsigned char noWait) override
    {
        moves.emplace_back(position, noWait != 0);
        if (long(moves.size()) == failingMove)
            Failure(12501, 0);
        itsZPosition = SInt32(position);
    }
    void MoveByZPos(long, unsigned char) override { }
    void UpdateZPosition(unsigned char) override { }
    long lower = 0;
    long upper = 100;
    // Both limits in force, as the user set them; or only the upper one.
    bool limitsSet = true;
    bool upperSet = false;
    // The move of this number (from 1) fails, as a drive that does not answer.
    long failingMove = 0;
    std::vector<std::pair<long, bool>> moves;
};

class FakeWheel : public CFilterwheel {
public:
    explicit FakeWheel(OSType id = 'whl1', const char* name = "Wheel", long count = 6, OSType type = 'fwhl')
        : CFilterwheel(type)
    {
        SetID(id);
        Str255 text;
        CBetterString(name).GetPStr(text);
        SetName(text);
        itsElementCount = short(count);
    }
    void SetFilterPosition(short position, long mode) override { positions.emplace_back(position, mode); }
    std::vector<std::pair<short, long>> positions;
};

// A generic wheel slot under an identifier of the test's choosing.
class FakeGenericWheel : public MGenericFilterwheel {
public:
    FakeGenericWheel(OSType id, const char* name, CFilterwheel* assigned)
        : MGenericFilterwheel(kFilterWheelDevice, 0, name)
    {
        SetID(id);
        SetAssignedFW(assigned);
    }
};

// A module that answers one message by storing its pointer at the address it is given (a device manager's
// list or current device), as the filter-wheel, focus and saved-state modules do.
class FakeDeviceModule : public CPlugIn {
public:
    FakeDeviceModule(OSType signature, short message, void* answer)
        : CPlugIn(signature, kResFileNotOpened)
        , message(message)
        , answer(answer)
    {
        MarkQuitSent();
    }
    short CallPlugInQuietly(short asked, void* data) override
    {
        if (asked != message)
            return noErr;
        FailIfNull(data);
        *static_cast<void**>(data) = answer;
        return noErr;
    }
    short message;
    void* answer;
};

} // namespace acquisition_test
