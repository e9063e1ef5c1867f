#pragma once

// A saved state of a C14 grabber's scan mode, so that a saved state brings the camera back to the same
// resolution. Each camera plug-in derives its own class, which names the grabber class it drives, its module and
// its description text; a state acts only while that plug-in's grabber is the current one.

#include "plugin-host/MState.h"

class CC14BaseFrameGrabber;
class CFrameGrabber;
class CModule;

class MC14ResState : public MState {
public:
    MC14ResState() = default;
    explicit MC14ResState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    long GetScanMode() const { return scanMode; }
    // The acquisition manager's current grabber; null without the manager.
    static CFrameGrabber* GetCurrentGrabber();

protected:
    // The current grabber when it is this plug-in's own, else null.
    virtual CC14BaseFrameGrabber* OwnGrabber(CFrameGrabber* grabber) const = 0;
    virtual CModule* Module() const = 0;
    // STR# and item of the description, with %1 for the state's name and %2 for the scan mode's.
    virtual short DescriptionList() const = 0;

private:
    SInt32 scanMode = 2;
};
