#pragma once

// The simulated microscope stand: the base's defaults, its light paths from the plug-in's texts and a menu of its
// own in the microscope palette whose one command beeps.

#include "shared/devices/CMicroscope.h"

class CDummyMicroscope : public CMicroscope {
public:
    enum : long { kBeepCommand = 13200 };

    explicit CDummyMicroscope(short number);

    // Keep the flag without telling anyone.
    void SetManualControlsEnable(unsigned char on) override;
    void SetAutoLowering(unsigned char on, unsigned char wait) override;
    void GetLightPathList(CStringTable& paths) override;
    void AddCustomMenu(CMiniMBarPane* menuBar) override;
    void UpdateCustomMenu(CMiniMBarPane* menuBar) override;
    void DoMenuCommand(long command) override;
    void RemoveCustomMenu(CMiniMBarPane* menuBar) override;
    virtual void MoveToWorkPos(unsigned char wait);
    virtual void MoveToLoadPos(unsigned char wait);
};
