#pragma once

// One of up to three Uniblitz shutters that a TE2000 drives for the user (index 1-3): opened and closed with cDSC
// and a code of its own (1 and 2 for the first, 3 and 4 for the second, 5 and 6 for the third), read once when
// registered with rDSR and the index, mounted when rDCR answers 1. It is not polled.

#include "MNikonTE2000Shutter.h"

class MNikonTE2000UniblitzShutter : public MNikonTE2000Shutter {
public:
    explicit MNikonTE2000UniblitzShutter(short index);

    void Idle() override;
    void SetShutterState(ShutterState state, long mode) override;
    CBetterString GetSetShutterPositionString() override { return "cDSC"; }
    CBetterString GetGetShutterPositionString() override;
    CBetterString GetDeviceMountStatusString() override { return "rDCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rDSR'; }

    short GetIndex() const { return itsIndex; }

protected:
    ShutterState StateSentBy(const CBetterString& text) override;

private:
    SInt16 itsIndex;
};
