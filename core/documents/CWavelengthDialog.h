#pragma once

// The small dialog that picks an emission wavelength (380 to 780 nm) for a spectral ramp, typed or chosen from
// a pop-up of common dyes, with a colour bar showing the ramp from that colour to black.

#include "controls/CToolboxDialogDirector.h"

class CDialogColourBar;

enum : short { kWavelengthDialogID = 543 };
enum : short { kWavelengthScaleItem = 4, kWavelengthTextItem = 5, kWavelengthPopupItem = 7 };

class CWavelengthDialog : public CToolboxDialogDirector {
public:
    CWavelengthDialog(CDirectorOwner* owner, short dialogID);
    ~CWavelengthDialog() override;

    double GetWavelength() const;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    CDialogColourBar* GetScale() const { return scale; }

private:
    void UpdateScale();
    void ResetPopup();

    CDialogColourBar* scale;
};
