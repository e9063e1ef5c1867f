#pragma once

// The drive pane of the focus palette: the current drive's position in a read-out with a range finder between its
// limits, a tool bar for the limits, zero, go-to, safe and work positions and the step, two step keys, the
// spring-back speed slider and the autofocus button. Positions, limits and steps are in 0.1 µm; the dialogs show
// micrometres.

#include "toolbox/ui/Menus.h"
#include "views/CPane.h"

class CButton;
class CConixDisplay;
class CConixSlider;
class CFocusDrive;
class CToolBarPane;

class CFDrive : public CPane {
public:
    enum : OSType { kRangeRecord = 'AFRg' };
    enum : long { kDefaultRange = 500, kLeastRange = 1, kMostRange = 9999 };

    CFDrive(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CFDrive() override;

    void IFDrive();
    virtual void UpdateToolbarMenu(MenuRef menu, short menuID);
    virtual void Idle();

    void SetFocusDrive(CFocusDrive* drive);
    CFocusDrive* GetFocusDrive() const { return itsDrive; }
    void UpdateDisplay();
    void TemporaryDisplay(long value);
    void UpdateDisplayLimits();
    void SetViewMode(unsigned char mode);
    unsigned char GetViewMode() const { return itsViewMode; }
    // Steps below one unit become one unit.
    void SetStepSize(long step);
    long GetStepSize() const { return itsStepSize; }
    void SetAFRange(long range);
    long GetAFRange() const { return itsAFRange; }
    // Runs the focus search over ± the range about the present position. A failure of the search sends the drive
    // back to where it started before it is raised. Where the search ended goes into the session log.
    void DoAutoFocus();
    // The slider's deflection (control units from the centre) as motion of the drive: steps while held (phase 2),
    // or a speed for drives that move at one, stopped at the release (phase 3). Failures are dropped.
    void TrackFastControl(short phase, short deflection);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    CConixDisplay* GetDisplay() const { return itsDisplay; }
    CToolBarPane* GetToolBar() const { return itsToolBar; }
    CConixSlider* GetSlider() const { return itsSlider; }
    CButton* GetAutoFocusButton() const { return itsAutoFocusButton; }
    bool ShowsTemporary() const { return itsTemporaryDisplay; }

    // The step-size menu's item for a step; 8 for any value the table lacks.
    static short StepItem(long step);
    // The step while the slider is held at a deflection, 0 for none.
    static long SliderStep(short deflection);
    // The speed for a deflection.
    static long SliderVelocity(short deflection);

private:
    void LogAutoFocusResult(long start, bool stopped);

    void DoMenuCommand(short menu, short item);
    void DoLimitMenu(short item, bool upper);
    void DoPositionMenu(short item);
    void RunStepDialog();
    void RunGoToDialog();
    short Base() const;

    CFocusDrive* itsDrive = nullptr;
    long itsStepSize = 1;
    long itsLastPosition = 0;
    long itsAFRange = kDefaultRange;
    CConixDisplay* itsDisplay = nullptr;
    bool itsTemporaryDisplay = false;
    UInt32 itsTemporaryStart = 0;
    CToolBarPane* itsToolBar = nullptr;
    long itsLastVelocity = 0;
    unsigned char itsViewMode = 0;
    CConixSlider* itsSlider = nullptr;
    CButton* itsAutoFocusButton = nullptr;
};
