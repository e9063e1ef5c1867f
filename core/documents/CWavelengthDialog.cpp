/*
 * Turns a wavelength, typed or picked from a pop-up, into a colour ramp shown in a bar. The text
 * field holds the value that counts: a pop-up choice is written into it, and UpdateScale reads the
 * wavelength back from there. ProviderChanged joins the two controls, and typing sets the pop-up
 * back to its first item.
 */
#include "documents/CWavelengthDialog.h"

#include "documents/CDialogColourBar.h"
#include "foundation/Failure.h"
#include "image/CColourTable.h"

namespace {

constexpr short kScaleBorderStyle = 15;
constexpr short kGreyTableID = 40;
constexpr short kScaleLast = 255;

// The wavelength of each pop-up item; 0 for the items that leave the field alone.
constexpr short kPopupWavelengths[] = { 520, 595, 620, 572, 0, 456, 0, 510, 445 };

// Raises a failure when the dialog has fewer items than the code relies on. The constructor calls
// it before it creates the bar, so a wrong dialog resource stops there.
void CheckItem(const CToolboxDialogDirector& dialog, short item, const char* name)
{
    if (item > dialog.CountItems()) {
        __TCL_DebugCStr(name);
        Failure(kAssertionFailure, 0);
    }
}

} // namespace

CWavelengthDialog::CWavelengthDialog(CDirectorOwner* owner, short dialogID)
    : CToolboxDialogDirector(dialogID, owner, nullptr, nullptr)
    , scale(nullptr)
{
    CheckItem(*this, kWavelengthScaleItem, "colourScale");
    CheckItem(*this, kWavelengthTextItem, "text");
    CheckItem(*this, kWavelengthPopupItem, "popup");
    Rect box;
    GetDialogItem(itsDialog, kWavelengthScaleItem, nullptr, nullptr, &box);
    scale = new CDialogColourBar(GetDialogPort(itsDialog), box);
    scale->SetBorderStyle(kScaleBorderStyle);
    scale->SetColourMode(kColourModeTable);
    ResetPopup();
    UpdateScale();
}

CWavelengthDialog::~CWavelengthDialog()
{
    delete scale;
}

double CWavelengthDialog::GetWavelength() const
{
    return GetFPValue(kWavelengthTextItem);
}

void CWavelengthDialog::ResetPopup()
{
    SetControlValue(kWavelengthPopupItem, 1);
}

void CWavelengthDialog::UpdateScale()
{
    // Starts as the grey table, and Wavelength then recolours entries 0 to 255.
    CColourTable ramp(kGreyTableID);
    try {
        ramp.Wavelength(0, kScaleLast, GetWavelength());
    } catch (const CException&) {
        // A wavelength without a colour (empty field, out of range) shows the grey bar.
    }
    scale->SetColourTable(ramp.GetMacCT());
}

void CWavelengthDialog::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    short item = ItemNumberOf(provider);
    if (reason == kPopupChanged && item == kWavelengthPopupItem) {
        short choice = info ? *static_cast<short*>(info) : GetControlValue(item);
        // Items count from 1 and the table from 0: item 2 writes 595, while item 5 finds 0 and
        // leaves the field alone.
        if (choice >= 1 && choice <= short(std::size(kPopupWavelengths)) && kPopupWavelengths[choice - 1])
            SetFPValue(kWavelengthTextItem, kPopupWavelengths[choice - 1]);
        UpdateScale();
    } else if (reason == kTextChanged && item == kWavelengthTextItem) {
        UpdateScale();
        ResetPopup();
    } else {
        CToolboxDialogDirector::ProviderChanged(provider, reason, info);
    }
}
