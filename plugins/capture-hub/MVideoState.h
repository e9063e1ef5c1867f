#pragma once

// A saved value of one control of the current frame grabber, described through its format ("%1ms").

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class CFrameGrabber;

class MVideoState : public MState {
public:
    MVideoState() = default;
    MVideoState(long controlID, const CBetterString& name, const CBetterString& format);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // The acquisition manager's current grabber; null without the manager or a grabber.
    static CFrameGrabber* GetCurrentGrabber();

    long GetControlID() const { return controlID; }
    double GetValue() const { return value; }

private:
    SInt32 controlID = 0;
    double value = 0;
    CBetterString format;
};

TCL_DECLARE_CLASS_INFO(MVideoState)
