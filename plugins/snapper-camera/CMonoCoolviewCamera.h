#pragma once

// The monochrome Coolview camera on the board's mono input. Exposures longer than the video frame are made by
// holding the camera's integration line through the board's trigger outputs: started after a whole frame, ended
// 35 ms before the exposure is up, so that the next frame carries the image.

#include "CSNP24Camera.h"

class CMonoCoolviewCamera : public CSNP24Camera {
public:
    explicit CMonoCoolviewCamera(CSnapper24FrameGrabber* grabber);

    // Resets the grabber's trigger to none; the camera stays uninitialised, so this runs at every start.
    void Initialise() override;
    short GetSnapperInput() override;
    bool DisableTriggerOption() override;
    void MakeControls(CPane* enclosure) override;
    std::set<long> GetListOfControls(bool forUserData) override;
    double GetControlValue(long id) override;
    void SetControlValue(long id, double value) override;
    void PreGrab() override;
    Handle SaveSettingsToHandle() override;
    void RestoreSettingsFromHandle(Handle settings) override;

    unsigned long GetExposure() const { return exposure; }

private:
    // The end of the camera's integration, also when the exposure fails.
    void EndIntegration();
    void WaitForFrameStart();

    unsigned long exposure = 40;
};
