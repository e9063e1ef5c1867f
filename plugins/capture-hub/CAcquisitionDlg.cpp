/*
 * Ties a toolbox dialog to an acquisition engine that is made and deleted with it, and keeps a
 * failed acquisition from leaving the start button's handler: the hub reports it and the dialog
 * goes on.
 */
#include "CAcquisitionDlg.h"

#include "CCaptureHub.h"
#include "MAcquisitionTool.h"
#include "foundation/CException.h"
#include "foundation/FailureReporting.h"

CAcquisitionDlg::CAcquisitionDlg(short dialogID, CDirectorOwner* owner)
    : CToolboxDialogDirector(dialogID, owner, gCaptureHub->GetPlugIn(), nullptr)
    , itsAcquisitionTool(new MAcquisitionTool(*this))
{
}

CAcquisitionDlg::CAcquisitionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* target)
    : CToolboxDialogDirector(dialogID, owner, gCaptureHub->GetPlugIn(), nullptr)
    , itsAcquisitionTool(new MAcquisitionTool(*this, target))
{
}

CAcquisitionDlg::~CAcquisitionDlg()
{
    delete itsAcquisitionTool;
}

void CAcquisitionDlg::UpdateStatusText(const CBetterString& text)
{
    // An unchanged text is not set again, so repeated status reports cause no redraw.
    if (GetTextItemText(kStatusItem) == text)
        return;
    SetTextItemText(kStatusItem, text);
    RedrawSubview(kStatusItem);
}

CBetterString CAcquisitionDlg::GetTitle() const
{
    // Without a dialog the zeroed length byte gives an empty title.
    Str255 title = { 0 };
    if (GetDialog())
        GetWTitle(GetDialogWindow(GetDialog()), title);
    return CBetterString(title);
}

void CAcquisitionDlg::RunAcquisition(const std::function<void()>& acquire)
{
    try {
        acquire();
    } catch (const CException&) {
        gCaptureHub->ReportFailure();
    }
}
