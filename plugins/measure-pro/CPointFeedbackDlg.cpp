/*
 * Loads the document's point style bits into the check boxes when the dialog is built, and
 * rebuilds them from the boxes once OK has closed it; the document stays untouched until then. A
 * click on the tracks box re-evaluates which dependent boxes are enabled, and other commands go to
 * the base class.
 */
#include "CPointFeedbackDlg.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"

CPointFeedbackDlg::CPointFeedbackDlg(short dialogID, CMeasureDirector* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , director(owner)
{
    PrefsToDialog();
}

void CPointFeedbackDlg::PrefsToDialog()
{
    TMeasureDocOptions options;
    director->GetDocOptions(&options);
    SetControlValue(kPointTracksItem, (options.pointStyle & kDrawTracks) ? 1 : 0);
    SetControlValue(kPointSpeedItem, (options.pointStyle & kSpeedLabels) ? 1 : 0);
    SetControlValue(kPointArrowsItem, (options.pointStyle & kArrowHeads) ? 1 : 0);
    SetControlValue(kPointNumbersItem, (options.pointStyle & kNoNumbers) ? 0 : 1);
    UpdateEnabledState();
}

void CPointFeedbackDlg::DialogToPrefs()
{
    TMeasureDocOptions options;
    // Read first so that the options outside pointStyle go back unchanged.
    director->GetDocOptions(&options);
    const struct {
        short item;
        UInt32 bit;
        bool whenOn;
    } boxes[] = { { kPointTracksItem, kDrawTracks, true }, { kPointArrowsItem, kArrowHeads, true },
        { kPointSpeedItem, kSpeedLabels, true }, { kPointNumbersItem, kNoNumbers, false } };
    // Starting from zero clears the bits of unticked boxes. The numbers box works in reverse:
    // unticked, its false equals whenOn false and sets kNoNumbers.
    options.pointStyle = 0;
    for (const auto& box : boxes)
        if ((GetControlValue(box.item) != 0) == box.whenOn)
            options.pointStyle |= box.bit;
    director->SetDocOptions(&options);
}

void CPointFeedbackDlg::UpdateEnabledState()
{
    const Boolean tracks = GetControlValue(kPointTracksItem) != 0;
    SetControlState(kPointSpeedItem, tracks);
    SetControlState(kPointArrowsItem, tracks);
}

void CPointFeedbackDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // When EndDialog returns false the options stay unwritten.
        if (EndDialog(kOKCommand, true))
            DialogToPrefs();
    } else if (command == gRB + kPointTracksCommand)
        UpdateEnabledState();
    else
        CQuorvexDLOGDirector::DoCommand(command);
}
