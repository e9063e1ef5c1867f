/*
 * Runs a modal loop that takes key events for itself and passes other events to the application's
 * switchboard, so a command from the dialog can still end it through dismissCmd. Menus are
 * disabled for the length of the loop, and a scope guard enables them again however it is left.
 */
#include "CKeyWaitTaskDlg.h"

#include "foundation/Failure.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CApplication.h"
#include "views/CSwitchboard.h"
#include "views/CWindow.h"

namespace {

constexpr UInt8 kCapsLockKey = 57;

} // namespace

CKeyWaitTaskDlg::CKeyWaitTaskDlg(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn)
    : CQuorvexDLOGDirector(dialogID, owner, plugIn, nullptr)
{
    mouseRegion = NewRgn();
    FailIfNull(mouseRegion);
}

CKeyWaitTaskDlg::~CKeyWaitTaskDlg()
{
    if (mouseRegion)
        DisposeRgn(mouseRegion);
}

long CKeyWaitTaskDlg::DoModalDialog(long command)
{
    return DoChangeableModalDialog(command, false);
}

Boolean CKeyWaitTaskDlg::GetAnEvent(EventRecord* event)
{
    MProcessEventsMutexLock lock;
    return WaitNextEvent(everyEvent, event, UInt32(gSleepTime), mouseRegion);
}

long CKeyWaitTaskDlg::DoChangeableModalDialog(long, Boolean changeable)
{
    const Boolean wasChanged = GetChanged();
    BeginModalDialog();
    DisableTheMenus();
    ScopeGuard enableMenus([this] { EnableTheMenus(); });
    if (itsWindow)
        itsWindow->Select();
    FocusFirstField();
    dismissCmd = 0;
    while (dismissCmd == 0) {
        EventRecord event {};
        if (!GetAnEvent(&event))
            continue;
        // Keys never reach the dialog, so Return or Escape is recorded like any other key and
        // presses no button. The low byte of the message is the character and the next byte the
        // key code: 0x240D gives character 13 and code 36. Caps Lock is stored too, but the loop
        // goes on and the next key overwrites it.
        if (event.what == keyDown || event.what == autoKey) {
            keyChar = UInt8(event.message & charCodeMask);
            keyCode = UInt8((event.message & keyCodeMask) >> 8);
            if (keyCode != kCapsLockKey)
                dismissCmd = kKeyPressed;
            continue;
        }
        if (gApplication && gApplication->GetSwitchboard())
            gApplication->GetSwitchboard()->DispatchEvent(&event);
    }
    // DoModalDialog passes false for changeable, so through it the changed state is put back
    // whatever ended the loop.
    if (dismissCmd == kCancelCommand || !changeable)
        SetChanged(wasChanged);
    return dismissCmd;
}
