#pragma once

// The C4880-0x: the twin of the C4880-9x with its own exposure format, a set point above 0 that switches the
// cooling off, commands bundled with the stop and restart while grabbing, and a stop that ends with "END".

#include "C4880_9xCamera.h"

class C4880_0xCamera : public C4880_9xCamera {
public:
    C4880_0xCamera(CSnapperDIG16FrameGrabber* grabber, long id);

    // "aet " and the milliseconds and "MS" up to 9999 ms, else the whole seconds and "S".
    CBetterString ExposureCommand(unsigned long milliseconds) const override;
    void SetTempSet(short celsius) override;
    void SetShading(unsigned char on) override;
    void SendStartCommand() override;
    // "CAN", then lines until "END": 64 lines and 2 s at most.
    void SendStopCommand() override;
    // While grabbing the command goes in one line with the stop before it and the restart after.
    void SendSerialCmd(const CBetterString& command, unsigned long milliseconds = 0, long retries = 0) override;
    void ResetCamera() override;
    void StopGrabbing() override;
    void Finish() override;

protected:
    OSType RecordMagic() const override { return 'H480'; }
    short FrameWidth() const override { return 995; }
    // "Off" while the cooling is off.
    CBetterString SetPointText() const override;
};
