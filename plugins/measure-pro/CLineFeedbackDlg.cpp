/*
 * Shows one document option as a check box and writes it back once OK has closed the dialog.
 */
#include "CLineFeedbackDlg.h"

#include "CMeasureDirector.h"
#include "CMeasurements.h"

CLineFeedbackDlg::CLineFeedbackDlg(short dialogID, CMeasureDirector* owner)
    : CQuorvexDLOGDirector(dialogID, owner, gMeasurements->GetPlugIn(), gMeasurements->GetClassRegistry())
    , director(owner)
{
    PrefsToDialog();
}

void CLineFeedbackDlg::PrefsToDialog()
{
    TMeasureDocOptions options;
    director->GetDocOptions(&options);
    // The flag means no labels, so the box shows its opposite: flag set, box clear.
    SetControlValue(kLineLabelsItem, (options.lineStyle & kNoLengthLabels) ? 0 : 1);
}

void CLineFeedbackDlg::DialogToPrefs()
{
    TMeasureDocOptions options;
    // The current options are fetched again, so the fields not shown here keep their values.
    director->GetDocOptions(&options);
    options.lineStyle = GetControlValue(kLineLabelsItem) ? 0u : UInt32(kNoLengthLabels);
    director->SetDocOptions(&options);
}

void CLineFeedbackDlg::DoCommand(long command)
{
    if (command != kOKCommand) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    if (EndDialog(kOKCommand, true))
        DialogToPrefs();
}
