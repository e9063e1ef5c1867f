#pragma once

// The stage palette: a small menu bar (the stage, the stored positions to go to, calibration, the points window,
// the focus safety), a small map that follows the stage, the position read-out, the joystick that drives the stage
// at a speed growing with the knob's displacement and with the time it is held out, and a button that adds the
// stage position to the stored points.

#include "foundation/CPtrArray.h"
#include "plugin-host/CPIPalette.h"
#include "shared/devices/CStageDevice.h"

class CClickIconPane;
class CJoystickPane;
class CMiniMBarPane;
class CXYInfoPane;
class CXYMapPane;

class CXYStagePalette : public CPIPalette {
public:
    enum : short { kPositionsMenu = 11701, kDevicesMenu = 11708, kDeviceTexts = 11702, kAddPointIcon = 11701 };
    enum : long { kCalibrateCommand = 11701, kShowWindowCommand = 11702, kSafeMovesCommand = 11703 };
    // The joystick's acceleration: one more step every 20 ticks while held at least 6 pixels out, up to 10.
    enum : short { kSlowReach = 5, kAccelerationTicks = 20, kMaxAcceleration = 10 };

    // Builds the panes; -108 when one cannot be made.
    CXYStagePalette(CPaletteDock* dock, CModule* module);
    ~CXYStagePalette() override;

    virtual void InitXYStagePalette();
    // The read-out and the map follow the stage position.
    virtual void UpdateXYPosition();
    // The stored points changed: the map is redrawn.
    virtual void RefreshView();
    // Rebuilds the device menu: no device, a separator, then the stages in list order.
    virtual void SetDeviceList(CPtrArray<CStageDevice>* devices);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;

    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CJoystickPane* GetJoystick() const { return itsJoystick; }
    CXYInfoPane* GetInfoPane() const { return itsInfoPane; }
    CXYMapPane* GetMapPane() const { return itsMapPane; }
    CClickIconPane* GetAddPointIcon() const { return itsAddPointIcon; }

private:
    void JoystickMoved(long displacement);

    CMiniMBarPane* itsMenuBar = nullptr;
    CJoystickPane* itsJoystick = nullptr;
    CXYInfoPane* itsInfoPane = nullptr;
    CXYMapPane* itsMapPane = nullptr;
    CClickIconPane* itsAddPointIcon = nullptr;
};
