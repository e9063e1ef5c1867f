#pragma once

// The stand section of the microscope palette: the lamp slider with its lock and read-out, the manual-controls
// button, and, above them, the objective section. It shows the current stand and is disabled without one.

#include "views/CPane.h"

class CColourTextPane;
class CLampSlider;
class CMicroscope;
class CNewIconButton;

class CStand : public CPane {
public:
    // Commands of the section's buttons.
    enum : long { kManualOff = 8002, kManualOn = 8003, kUnlockLamp = 8004, kLockLamp = 8005 };

    CStand(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing);
    ~CStand() override;

    void IStand();
    virtual void MicroscopeToPalette();
    virtual void MicSelected(CMicroscope* microscope);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void DoCommand(long command) override;

    CLampSlider* GetLampSlider() const { return itsSlider; }
    CColourTextPane* GetVoltsReadout() const { return itsReadout; }
    CNewIconButton* GetManualButton() const { return itsManualButton; }
    CNewIconButton* GetLockButton() const { return itsLockButton; }

private:
    CLampSlider* itsSlider = nullptr;
    CColourTextPane* itsReadout = nullptr;
    CNewIconButton* itsManualButton = nullptr;
    CNewIconButton* itsLockButton = nullptr;
};
