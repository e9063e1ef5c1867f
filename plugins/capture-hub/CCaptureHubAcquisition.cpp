// The acquisition manager's acquisition dialog commands.

#include "AcquisitionDevices.h"
#include "CAcquireMultiChannelTimeDlg.h"
#include "CAcquireMultiChannelZStackDlg.h"
#include "CAcquireZStackDlg.h"
#include "CCaptureHub.h"
#include "CTimelapseDlg.h"
#include "foundation/CVoidPtrArray.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CApplication.h"

namespace {

// Offsets of the dialog resources from gRB; each is added to the base when its dialog is built.
constexpr short kTimelapseDialog = 3;
constexpr short kZStackDialog = 20;
constexpr short kMultiChannelZStackDialog = 21;
constexpr short kMultiChannelTimeDialog = 22;

// Runs the acquisition dialog modally with the module's resources current.
template <class Dialog> void RunAcquisitionDialog(CCaptureHub* hub, short dialog)
{
    // Declared before the dialog, so it is destroyed after it and the module's resources stay
    // current until the dialog is gone.
    CPlugLoader own(hub);
    Dialog director(short(gRB + dialog), gApplication);
    director.DoModalDialog(CAcquisitionDlg::kStartCommand);
}

} // namespace

void CCaptureHub::EnableAcqDialogMenuCommands()
{
    EnableCommand(gRB + kTimelapseCommand);
    const bool focus = FocusManagerInstalled();
    if (focus)
        EnableCommand(gRB + kZStackCommand);
    // Channels are set by filter position or by saved state: either needs something to choose.
    CArray* filters = FilterWheelDeviceList();
    CVoidPtrArray* states = SavedStateList();
    // A null list counts as empty. With two saved states and no focus manager, for example,
    // time-lapse and multi-channel time-lapse are enabled and neither z-stack command is.
    if ((states && states->GetNumItems() > 0) || (filters && filters->GetNumItems() > 0)) {
        if (focus)
            EnableCommand(gRB + kMultiChannelZStackCommand);
        EnableCommand(gRB + kMultiChannelTimeCommand);
    }
}

void CCaptureHub::DoCaptureTimelapse()
{
    // Written out instead of using RunAcquisitionDialog because this dialog is run with its own
    // kStartStopCommand, not with CAcquisitionDlg::kStartCommand. Here too the loader has to
    // outlive the dialog.
    CPlugLoader own(this);
    CTimelapseDlg dialog(short(gRB + kTimelapseDialog), gApplication);
    dialog.DoModalDialog(CTimelapseDlg::kStartStopCommand);
}

void CCaptureHub::DoAcquireZStack()
{
    RunAcquisitionDialog<CAcquireZStackDlg>(this, kZStackDialog);
}

void CCaptureHub::DoAcquireMultiChannelZStack()
{
    RunAcquisitionDialog<CAcquireMultiChannelZStackDlg>(this, kMultiChannelZStackDialog);
}

void CCaptureHub::DoAcquireMultiChannelTime()
{
    RunAcquisitionDialog<CAcquireMultiChannelTimeDlg>(this, kMultiChannelTimeDialog);
}
