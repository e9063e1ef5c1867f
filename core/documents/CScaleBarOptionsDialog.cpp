/*
 * Edits a scale bar's settings in a modal dialog. SetupDialog copies the tool's corner, colour and
 * length flag into the controls, and DoCommand copies them back on OK alone, so any other command
 * leaves the tool untouched. The tool is held by reference and must outlive the dialog.
 */
#include "documents/CScaleBarOptionsDialog.h"

#include "controls/CCheckBox.h"
#include "controls/CColourPickerPane.h"
#include "documents/CScaleBarDrawTool.h"
#include "foundation/CClassRegistry.h"
#include "foundation/FailureReporting.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

CScaleBarOptionsDialog::CScaleBarOptionsDialog(CBureaucrat* document, CScaleBarDrawTool& tool)
    : CQuorvexDLOGDirector(kScaleBarOptionsDialogID, gApplication, nullptr, gAppClassRegistry)
    , itsDocument(document)
    , itsTool(tool)
    , colourPicker(new CColourPickerPane(itsWindow, this, kScaleBarPickerWidth, kScaleBarPickerHeight,
          kScaleBarPickerLeft, kScaleBarPickerTop, sizFIXEDLEFT, sizFIXEDTOP))
{
    // Comes after the initialiser list because SetupDialog already uses colourPicker.
    SetupDialog();
}

void CScaleBarOptionsDialog::SetupDialog()
{
    // The control's value is the corner number itself, so a stored corner outside 1 to 4 shows as
    // 2, bottom left.
    SetControlValue(kScaleBarCornerItem, itsTool.GetEffectiveCorner());
    colourPicker->SetColour(&itsTool.colour);
    auto* showScaleLengthCheckBox = dynamic_cast<CCheckBox*>(FindViewByID(kScaleBarShowLengthItem));
    QX_ASSERT(showScaleLengthCheckBox);
    showScaleLengthCheckBox->SetValue(itsTool.showScaleLength ? 1 : 0);
}

void CScaleBarOptionsDialog::DoCommand(long command)
{
    if (command != kOKCommand) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    itsTool.corner = GetControlValue(kScaleBarCornerItem);
    colourPicker->GetColour(&itsTool.colour);
    itsTool.showScaleLength = GetControlValue(kScaleBarShowLengthItem) != 0;
    if (itsDocument)
        itsDocument->SetChanged(true);
    EndDialog(command, true);
}
