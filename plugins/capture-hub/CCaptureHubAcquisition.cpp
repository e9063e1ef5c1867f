// The acquisition manager's acquisition dialog commands.

#include "CAcquireZStackDlg.h"
#include "CCaptureHub.h"
#include "CTimelapseDlg.h"
#include "foundation/CApplication.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"

namespace {

constexpr OSType kFocusManager = 'focu';
constexpr short kTimelapseDialog = 3;
constexpr short kZStackDialog = 20;

} // namespace

void CCaptureHub::EnableAcqDialogMenuCommands()
{
    EnableCommand(gRB + kTimelapseCommand);
    CPlugInManager* manager = ApplicationPlugInManager();
    if (manager && manager->GetPlugInSignature(kFocusManager))
        EnableCommand(gRB + kZStackCommand);
}

void CCaptureHub::DoCaptureTimelapse()
{
    CPlugLoader own(this);
    CTimelapseDlg dialog(short(gRB + kTimelapseDialog), gApplication);
    dialog.DoModalDialog(CTimelapseDlg::kStartStopCommand);
}

void CCaptureHub::DoAcquireZStack()
{
    CPlugLoader own(this);
    CAcquireZStackDlg dialog(short(gRB + kZStackDialog), gApplication);
    dialog.DoModalDialog(CAcquisitionDlg::kStartCommand);
}
