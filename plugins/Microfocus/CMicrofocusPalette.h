#pragma once

// The fine-focus palette: a menu of the devices, the position read-out with its range finder, a spring-back
// slider for fine moves, a tool bar for the top, the bottom, the zero, the range, the step and five presets, two
// step keys, the autofocus button and the current device's name. Every action becomes a command of the manager;
// the palette follows the manager's changes.

#include "plugin-host/CPIPalette.h"

class CButton;
class CColourTextPane;
class CFocusTrack;
class CMicrofocusAutoModule;
class CMiniMBarPane;
class CPositionDisplay;
class CToolBarPane;

class CMicrofocusPalette : public CPIPalette {
public:
    enum : short { kDeviceMenu = 15001, kTopMenu = 15003, kBottomMenu, kZeroMenu, kStepMenu, kFirstPresetMenu };
    enum : long { kAutoFocusCommand = 15040, kRangeCommand = 15022, kStepButton = 15023 };

    CMicrofocusPalette(CPaletteDock* dock, CMicrofocusAutoModule* manager);
    ~CMicrofocusPalette() override;

    virtual void InitMicrofocusPalette();
    virtual void AddDeviceNamesToMenu(short menuID);
    virtual void Idle();
    // A step in metres, as the user enters it in micrometres; the step given when the dialog is cancelled or the
    // entry is no number. Entries below the smallest step become the smallest step.
    virtual double DoOtherStepSizeDialog(double step);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;

    CPositionDisplay* GetDisplay() const { return itsDisplay; }
    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CFocusTrack* GetSlider() const { return itsSlider; }
    CToolBarPane* GetToolBar() const { return itsToolBar; }
    CButton* GetAutoFocusButton() const { return itsAutoFocusButton; }
    CColourTextPane* GetNameStrip() const { return itsNameStrip; }
    bool ShowsRange() const { return itsTemporaryDisplay; }

    // The step (µm) for a deflection of the slider.
    static double SliderStep(short value);
    // The step menu's item for a step in micrometres; 10 for any other.
    static short StepItem(double microns);

private:
    CMicrofocusAutoModule* Manager() const;
    void DoMenuCommand(short menu, short item);
    void TrackTick();
    void ShowRange();

    CPositionDisplay* itsDisplay = nullptr;
    CMiniMBarPane* itsMenuBar = nullptr;
    CFocusTrack* itsSlider = nullptr;
    CToolBarPane* itsToolBar = nullptr;
    CButton* itsAutoFocusButton = nullptr;
    CColourTextPane* itsNameStrip = nullptr;
    UInt32 itsTemporaryStart = 0;
    bool itsTemporaryDisplay = false;
};
