#pragma once

// A filter wheel of an older Leica stand: unit 67 (wheel 1, four positions) or unit 12 (wheel 2, eight). Its
// position is what the stand last reported; its shutter link is switched off at set-up.

#include "CLeicaFilterDevice.h"

class CLeicaFilterwheel : public CLeicaFilterDevice {
public:
    enum : SInt32 { kMoveID = 2, kPositionID = 10 };

    explicit CLeicaFilterwheel(int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void SetFilterPosition(short position, long type) override;
    short GetFilterPosition() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetShutterLink(bool on);
    virtual void UpdateFilterPos(long type);

    // The unit base of a filter device's commands: 67000 for index 1, 12000 for index 2.
    static long UnitBase(int index) { return index == 1 ? 67000 : 12000; }

protected:
    void PollState(long type) override { UpdateFilterPos(type); }

private:
    short itsPosition = 0;
};
