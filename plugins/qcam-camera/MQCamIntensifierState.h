#pragma once

// The intensifier gain of an intensified QImaging camera as a saved state, so that a saved state brings the gain
// back. It acts only while the QCam grabber is the acquisition manager's current grabber.

#include "foundation/TCL_CClassInfo.h"
#include "plugin-host/MState.h"

class CFrameGrabber;

class MQCamIntensifierState : public MState {
public:
    MQCamIntensifierState() = default;
    explicit MQCamIntensifierState(const CBetterString& name);

    void SaveState(CBenchMainDocument* document) override;
    void RestoreState(bool flag, CBenchMainDocument* document) override;
    CBetterString GetStateDescription() const override;
    // After the name: the gain as a big-endian double, then eight reserved 32-bit words.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    double GetGain() const { return gain; }
    // The acquisition manager's current grabber; null without the manager.
    static CFrameGrabber* GetCurrentGrabber();

private:
    double gain = 0.0;
};

TCL_DECLARE_CLASS_INFO(MQCamIntensifierState)
