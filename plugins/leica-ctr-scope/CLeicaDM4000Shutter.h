#pragma once

// One of the two shutters of the shutter unit (77) of a DM4000-class stand: that of unit 78 (the fluorescence
// shutter, number 1 of the unit) or that of unit 83 (number 0).

#include "CLeicaCTRShutter.h"

class CLeicaDM4000Shutter : public CLeicaCTRShutter {
public:
    enum : SInt32 { kStatesID = 77033 };

    CLeicaDM4000Shutter(long unitBase, const CBetterString& name);

    bool CheckComms() override;
    void InitialiseSerialComms() override;

protected:
    CBetterString StateCommand(bool open) const override;
    SInt32 StateQuery() const override;
    bool OpenInReply(const CBetterString& result) const override;
    bool AnswersEveryState() const override { return true; }
};
