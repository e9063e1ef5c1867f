#pragma once

// The C4742 camera: timed by the board's exposure timer and driven through the board's C4742 control lines.

#include "CDIG16Camera.h"

class C4742Camera : public CDIG16Camera {
public:
    explicit C4742Camera(CSnapperDIG16FrameGrabber* grabber);

    // The control word for the state: 256 stopped, 263 timed by the board's exposure timer, 260 without one.
    virtual void SetC4742Ctrl();
    void StartGrabbing() override;
    void StopGrabbing() override;
    void InitSnapper() override;
    std::set<long> GetListOfControls(bool forUserData) override;
    void MakeControls(CPane* enclosure) override;
    void SetControlValue(long id, double value) override;
};
