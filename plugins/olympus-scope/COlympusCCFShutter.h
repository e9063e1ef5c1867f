#pragma once

// A shutter of one of the two six-position filter units of an older Olympus stand: slots 3 to 8 on the
// transmitted-light side, 9 to 14 on the reflected, at position k = (slot - 3) mod 6 + 1 of its unit; moved with
// "CCF k,IN" (closed) and "CCF k,OUT" (open) and read with "CCF? k".

#include "COlympusShutter.h"

class COlympusCCFShutter : public COlympusShutter {
public:
    explicit COlympusCCFShutter(SInt32 slot);

    void SetShutterState(ShutterState state, long mode) override;
    void UpdateShutterState(long type) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    SInt32 GetPosition() const { return itsPosition; }

private:
    SInt32 itsPosition;
};
