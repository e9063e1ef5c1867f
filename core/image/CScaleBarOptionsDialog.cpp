/*
 * Holds the scale bar's settings in a dialog until OK: the corner and the length choice stay in
 * the controls and the colour in pickedColour. DoCommand copies all three to the tool on OK and
 * passes other commands to the base class. The tool is held by reference and must outlive the
 * dialog. The swatch is painted by a static procedure, which reaches the dialog through cShown.
 */
#include "image/CScaleBarOptionsDialog.h"

#include "app/FailureReporting.h"
#include "foundation/CApplication.h"
#include "image/CScaleBarDrawTool.h"
#include "toolbox/ui/ColorPicker.h"

CScaleBarOptionsDialog* CScaleBarOptionsDialog::cShown = nullptr;

CScaleBarOptionsDialog::CScaleBarOptionsDialog(CBureaucrat* document, CScaleBarDrawTool& tool)
    : CToolboxDialogDirector(kScaleBarOptionsDialogID, gApplication, nullptr, nullptr)
    , itsDocument(document)
    , itsTool(tool)
    , pickedColour(tool.colour)
{
    // Set before the draw procedure is installed, since that procedure paints nothing without it.
    cShown = this;
    DialogItemType kind;
    Handle handle;
    Rect box;
    GetDialogItem(itsDialog, kScaleBarColourItem, &kind, &handle, &box);
    // A disabled user item has itemDisable added to its kind; either form gets the procedure, and
    // the kind is passed back unchanged.
    if (kind == userItem || kind == userItem + itemDisable)
        SetDialogItem(itsDialog, kScaleBarColourItem, kind, Handle(NewUserItemUPP(DrawColourSwatch)), &box);
    SetupDialog();
}

CScaleBarOptionsDialog::~CScaleBarOptionsDialog()
{
    // A later dialog may have taken over the pointer, which must then stay.
    if (cShown == this)
        cShown = nullptr;
}

void CScaleBarOptionsDialog::SetupDialog()
{
    SetControlValue(kScaleBarCornerItem, itsTool.GetEffectiveCorner());
    pickedColour = itsTool.colour;
    DialogItemType kind = userItem;
    Handle showScaleLengthCheckBox = nullptr;
    if (kScaleBarShowLengthItem <= CountItems())
        GetDialogItem(itsDialog, kScaleBarShowLengthItem, &kind, &showScaleLengthCheckBox, nullptr);
    // The disable flag is masked off so that a disabled check box still counts. A missing item
    // keeps the kind userItem and ends with a null handle, which the assertion catches.
    if ((kind & ~itemDisable) != ctrlItem + chkCtrl)
        showScaleLengthCheckBox = nullptr;
    QX_ASSERT(showScaleLengthCheckBox);
    SetControlValue(kScaleBarShowLengthItem, itsTool.showScaleLength ? 1 : 0);
}

void CScaleBarOptionsDialog::DoCommand(long command)
{
    if (command != kOKCommand) {
        CToolboxDialogDirector::DoCommand(command);
        return;
    }
    itsTool.corner = GetControlValue(kScaleBarCornerItem);
    itsTool.colour = pickedColour;
    itsTool.showScaleLength = GetControlValue(kScaleBarShowLengthItem) != 0;
    if (itsDocument)
        itsDocument->SetChanged(true);
    EndDialog(command, true);
}

void CScaleBarOptionsDialog::DoItemHit(short item)
{
    if (item != kScaleBarColourItem) {
        CToolboxDialogDirector::DoItemHit(item);
        return;
    }
    RGBColor chosen;
    Point where = { -1, -1 };
    // Cancelling the picker returns false and keeps the former colour.
    if (GetColor(where, nullptr, &pickedColour, &chosen)) {
        pickedColour = chosen;
        RedrawSubview(item);
    }
}

void CScaleBarOptionsDialog::DrawColourSwatch(DialogRef dialog, DialogItemIndex item)
{
    if (!cShown || cShown->itsDialog != dialog)
        return;
    Rect box;
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    RGBColor saved;
    // The foreground colour belongs to the port, so it is saved here and put back for whatever is
    // drawn next.
    GetForeColor(&saved);
    RGBForeColor(&cShown->pickedColour);
    PaintRect(&box);
    ForeColor(blackColor);
    FrameRect(&box);
    RGBForeColor(&saved);
}
