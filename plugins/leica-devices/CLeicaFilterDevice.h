#pragma once

// What the filter wheels, shutters and diaphragms of an older Leica stand share: an index (1 or 2) that picks
// their unit, their name and id from the plug-in's lists, the registration on the stand's line, and the poll of
// their state from the idle time every 80 to 160 ticks, jittered by Random so that the devices do not poll in step.

#include "shared/devices/CFilterwheel.h"

class CLeicaFilterDevice : public CFilterwheel {
public:
    enum : SInt32 { kPollTicks = 120, kPollJitter = 40 };

    CLeicaFilterDevice(FWDeviceType type, int index, UInt32 idBase, short nameList);

    void Idle() override;
    bool GetDeviceBusy() override;

    // The next poll's time from now: 120 ticks and a random share of ±40.
    static UInt32 NextPoll(UInt32 now);

    int GetIndex() const { return itsIndex; }

protected:
    // Asks the stand for the device's state (0 posts, 1 waits).
    virtual void PollState(long type) = 0;
    // The priority of a poll posted with that type: a waiting one goes before the idle polls. Only a waiting
    // poll's failure is logged; an idle poll of a stand gone quiet would fill the log.
    static SInt32 PollPriority(long type) { return type != 0 ? 150 : 100; }
    void Register();

    int itsIndex;
    UInt32 itsNextPoll = 0;
};
