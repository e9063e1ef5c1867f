/*
 * Keeps the radio buttons, check boxes and sample pane in step while the dialog is up. The
 * constructor needs the pane before PrefsToDialog fills the controls, because that already pushes
 * state into the pane. On a button change, UpdateButtons settles the permitted tag place first and
 * UpdatePreview then copies the controls to the pane. DialogToPrefs takes the tag position back
 * from the pane, not from the buttons, so the pane must be current when OK is accepted.
 */
#include "CROIFeedbackDlg.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"
#include "CROIFeedbackPreviewPane.h"

#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "views/C3DPaneBorder.h"

#include <memory>

namespace {

constexpr long kPreviewBorder = 128;
constexpr Rect kPreviewMargin = { -2, -2, 2, 2 };
// Items of the module's string list: what the tag shows.
constexpr short kCreationNumberText = 8, kMeasureNumberText = 9;

// The tag positions 0 to 5 and their radio buttons.
constexpr short kTagButtons[] = { kAreaCentredItem, kAreaTopLeftItem, kAreaTopRightItem, kAreaBottomLeftItem,
    kAreaBottomRightItem, kAreaNoTagItem };
constexpr short kCornerButtons[] = { kAreaTopLeftItem, kAreaTopRightItem, kAreaBottomLeftItem, kAreaBottomRightItem };

} // namespace

CROIFeedbackDlg::CROIFeedbackDlg(short dialogID, CMeasureDirector* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , director(owner)
{
    preview = dynamic_cast<CROIFeedbackPreviewPane*>(FindViewByID(kAreaPreviewItem));
    if (!preview)
        Failure(memFullErr, 0);
    preview->LoadROIPict(gRB);
    // Held by a unique_ptr until release, so a throw from SetMargin does not leak the border.
    auto border = std::make_unique<C3DPaneBorder>(kPreviewBorder);
    border->SetMargin(&kPreviewMargin);
    preview->SetBorder(border.release());
    PrefsToDialog();
    UpdatePreview();
}

short CROIFeedbackDlg::TagPositionOfButtons()
{
    // The index into kTagButtons is the tag position itself. With no button on, the result is the
    // same as for the no-tag button.
    for (short position = kTagCentred; position < kNoTag; ++position)
        if (GetControlValue(kTagButtons[position]))
            return position;
    return kNoTag;
}

void CROIFeedbackDlg::PrefsToDialog()
{
    TMeasureDocOptions options;
    director->GetDocOptions(&options);
    // A stored value outside the range, such as 9, falls back to the centre, which keeps the index
    // inside kTagButtons. The centre position itself takes the same path.
    const short position = options.areaTagPosition >= kTagTopLeft && options.areaTagPosition <= kNoTag
        ? short(options.areaTagPosition)
        : short(kTagCentred);
    SetControlValue(kTagButtons[position], 1);
    SetControlValue(kAreaSelectionItem, (options.areaStyle & kMakeSelection) ? 1 : 0);
    SetControlValue(kAreaOutlineItem, (options.areaStyle & kDrawOutline) ? 1 : 0);
    SetControlValue(kAreaBoxItem, (options.areaStyle & kNoBox) ? 0 : 1);
    SetControlValue((options.areaStyle & kTagShowsNumber) ? kAreaMeasureNumberItem : kAreaCreationNumberItem, 1);
    preview->SetOverlayColour(options.overlayColour);
    // Comes before UpdatePreview, since it may move the tag to the centre and the preview reads
    // the buttons.
    UpdateButtons();
    UpdatePreview();
    UpdateText();
}

void CROIFeedbackDlg::DialogToPrefs()
{
    TMeasureDocOptions options;
    director->GetDocOptions(&options);
    options.areaTagPosition = UInt8(preview->GetTagPos());
    // Rebuilt whole from the controls. kNoBox is stored in reverse: ticking the box item leaves
    // the bit clear.
    options.areaStyle = UInt8((GetControlValue(kAreaSelectionItem) ? kMakeSelection : 0)
        | (GetControlValue(kAreaOutlineItem) ? kDrawOutline : 0) | (GetControlValue(kAreaBoxItem) ? 0 : kNoBox)
        | (GetControlValue(kAreaMeasureNumberItem) ? kTagShowsNumber : 0));
    director->SetDocOptions(&options);
}

void CROIFeedbackDlg::UpdateButtons()
{
    const Boolean box = GetControlValue(kAreaBoxItem) != 0;
    for (short item : kCornerButtons)
        SetControlState(item, box);
    // With the box off, a chosen corner button has just been greyed, so the choice goes to the
    // centre; a choice of no tag or centre stays as it is.
    if (!box && !GetControlValue(kAreaNoTagItem) && !GetControlValue(kAreaCentredItem))
        SetControlValue(kAreaCentredItem, 1);
}

void CROIFeedbackDlg::UpdateText()
{
    SetTextItemText(kAreaTagTextItem,
        CBetterString(gRB, GetControlValue(kAreaCreationNumberItem) ? kCreationNumberText : kMeasureNumberText));
}

void CROIFeedbackDlg::UpdatePreview()
{
    preview->SetTagPos(TagPositionOfButtons());
    preview->SetMakeROI(GetControlValue(kAreaSelectionItem) != 0);
    preview->SetShowOutline(GetControlValue(kAreaOutlineItem) != 0);
    preview->SetShowBox(GetControlValue(kAreaBoxItem) != 0);
    preview->Refresh();
}

void CROIFeedbackDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        if (EndDialog(kOKCommand, true))
            DialogToPrefs();
        return;
    }
    switch (command - gRB) {
    case kAreaPreviewCommand:
        UpdatePreview();
        return;
    case kAreaButtonsCommand:
        UpdateButtons();
        UpdatePreview();
        return;
    case kAreaTextCommand:
        UpdateText();
        return;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

void CROIFeedbackDlg::Dawdle(SInt32* maxSleep)
{
    // The base goes first, so the pane's cap of one tick on maxSleep has the last word.
    CQuorvexDLOGDirector::Dawdle(maxSleep);
    preview->Dawdle(maxSleep);
}
