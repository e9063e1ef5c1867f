#pragma once

// The focus palette: a small menu bar (the drive, the view mode, the options), the drive pane of the current drive
// and a strip with its name.

#include "plugin-host/CPIPalette.h"

#include "foundation/CPtrArray.h"

class CColourTextPane;
class CFDrive;
class CFocusDrive;
class CMiniMBarPane;

class CConixPalette : public CPIPalette {
public:
    enum : short { kDriveMenu = 4, kViewMenu = 5, kOptionsMenu = 6, kTitleTexts = 7, kDriveTexts = 13 };
    enum : long { kAbsoluteCommand = 20, kRelativeCommand = 21, kServoCommand = 40, kRangeCommand = 41 };

    CConixPalette(CPaletteDock* dock, CModule* module);
    ~CConixPalette() override;

    void IConixPalette();
    virtual void UpdateOptionsMenu();

    // Lists the drives in the drive menu after a separator; -108 when the bar lacks the menu.
    void SetDriveList(CPtrArray<CFocusDrive>* drives);
    void SetFocusDrive(CFocusDrive* drive);
    void Idle();

    void DoCommand(long command) override;
    void UpdateMenus() override;

    CFDrive* GetDrivePane() const { return itsDrivePane; }
    CMiniMBarPane* GetMenuBar() const { return itsMenuBar; }
    CColourTextPane* GetNameStrip() const { return itsNameStrip; }

private:
    short Base() const;
    void RunRangeDialog();

    CFDrive* itsDrivePane = nullptr;
    CPtrArray<CFocusDrive>* itsDrives = nullptr;
    CMiniMBarPane* itsMenuBar = nullptr;
    CColourTextPane* itsNameStrip = nullptr;
};
