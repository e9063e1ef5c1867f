#include "CVideoSetupDlg.h"

#include "CCaptureHub.h"
#include "CGrabberRegistry.h"
#include "plugin-host/CFrameGrabber.h"
#include "toolbox/ui/Controls.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Menus.h"

namespace {

enum : short { kNoFrameText = 7, kCaptureTexts = 1 };

} // namespace

CVideoSetupDlg::CVideoSetupDlg(short dialogID, CDirectorOwner* owner, CGrabberRegistry* grabbers)
    : CToolboxDialogDirector(dialogID, owner, gCaptureHub->GetPlugIn(), nullptr)
    , registry(grabbers)
    , openingGrabber(gCaptureHub->GetCurrentGrabber())
{
    ++itsIgnoreCount;
    SetControlValue(kDepthItem, short(gCaptureHub->GetNewLayerDepthChoice()));
    ControlRef popup = nullptr;
    GetDialogItemAsControl(GetDialog(), kGrabberItem, &popup);
    MenuRef menu = popup ? GetControlPopupMenuHandle(popup) : nullptr;
    short chosen = kNoGrabberItem;
    for (long n = 1; menu && registry && n <= registry->GetNumItems(); ++n) {
        CFrameGrabber* grabber = registry->NthItem(n);
        Str255 name;
        grabber->GetName().GetPStr(name);
        AppendMenuItemText(menu, name);
        if (grabber == openingGrabber)
            chosen = short(kFirstGrabberItem + n - 1);
    }
    if (popup)
        SetControlMaximum(popup, CountMenuItems(menu));
    SetControlValue(kGrabberItem, chosen);
    --itsIgnoreCount;
    UpdateFrameSize();
}

void CVideoSetupDlg::DoNewGrabberSelected()
{
    const short item = GetControlValue(kGrabberItem);
    const long index = item - kFirstGrabberItem + 1;
    CFrameGrabber* grabber
        = registry && index >= 1 && index <= registry->GetNumItems() ? registry->NthItem(index) : nullptr;
    gCaptureHub->SetCurrentGrabber(grabber);
    UpdateFrameSize();
}

void CVideoSetupDlg::UpdateFrameSize()
{
    CFrameGrabber* grabber = gCaptureHub->GetCurrentGrabber();
    Rect frame = { 0, 0, 0, 0 };
    if (grabber)
        grabber->GetFrameRect(&frame);
    CBetterString text;
    if (EmptyRect(&frame)) {
        text.LoadIndString(short(gRB + kCaptureTexts), kNoFrameText);
    } else {
        text = CBetterString(long(frame.right - frame.left));
        text += " x ";
        text += long(frame.bottom - frame.top);
    }
    SetTextItemText(kFrameSizeItem, text);
    RedrawSubview(kFrameSizeItem);
}

void CVideoSetupDlg::DoCommand(long command)
{
    if (command == kCancelCommand && gCaptureHub->GetCurrentGrabber() != openingGrabber)
        gCaptureHub->SetCurrentGrabber(openingGrabber);
    CToolboxDialogDirector::DoCommand(command);
}

void CVideoSetupDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kPopupChanged) {
        CToolboxDialogDirector::ProviderChanged(provider, reason, info);
        return;
    }
    const short item = ItemNumberOf(provider);
    if (item == kGrabberItem)
        DoNewGrabberSelected();
    else if (item == kDepthItem)
        gCaptureHub->SetNewLayerDepthChoice(GetControlValue(kDepthItem));
}
