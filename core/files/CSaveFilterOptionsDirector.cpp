/*
 * Runs a director's window as a modal dialog with an event loop of its own, which lasts until a
 * command handled inside it sets dismissCmd. The menus and the desktop are switched over for that
 * time, and a guard switches them back.
 */
#include "files/CSaveFilterOptionsDirector.h"

#include "controls/CDialog.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/events/Events.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/QXModalDialog.h"

namespace {

const EventMask kUserEventMask = mDownMask | mUpMask | keyDownMask | keyUpMask | autoKeyMask;

} // namespace

CSaveFilterOptionsDirector::CSaveFilterOptionsDirector(
    short dialogID, CDirectorOwner* owner, CPlugIn* plugIn, CClassRegistry* registry)
    : CQuorvexDLOGDirector(dialogID, owner, plugIn, registry)
{
}

CSaveFilterOptionsDirector::~CSaveFilterOptionsDirector() = default;

long CSaveFilterOptionsDirector::DoChangeableModalDialog(long defaultCommand, Boolean changeable)
{
    auto* dialog = dynamic_cast<CDialog*>(itsWindow);
    if (!dialog)
        Failure(paramErr, 0);
    // Noted so that Cancel, or a run that is not changeable, can put the changed state back at the
    // end.
    Boolean wasChanged = GetChanged();
    dialog->SetDefaultCmd(defaultCommand);
    dialog->SetModal(true);
    dialog->Select();
    DisableTheMenus();
    ScopeGuard restore([this] {
        EnableTheMenus();
        if (gDesktop)
            gDesktop->Deactivate();
    });
    FocusFirstField();
    // Reset just before the loop, as a value left from an earlier run would end it at once.
    dismissCmd = 0;
    if (gDesktop)
        gDesktop->Activate();
    while (dismissCmd == 0) {
        try {
            // The Dialog Manager's loop takes the next event of any kind: it gets the turn only when an update
            // is waiting with no click or key ahead of it, so that those still reach the dialog's panes.
            EventRecord waiting;
            // EventAvail only looks and leaves the event in the queue for whichever branch handles
            // it. With a click and an update both waiting, Process1Event runs.
            if (!EventAvail(kUserEventMask, &waiting) && EventAvail(updateMask, &waiting)) {
                DialogItemIndex itemHit = 0;
                QXModalDialog(nullptr, &itemHit);
            } else {
                gApplication->Process1Event();
            }
        } catch (const CException& failure) {
            // A failure while handling an event does not close the dialog: it is reported, unless
            // it is silent, and the loop goes on.
            HiliteMenu(0);
            if (failure.error != kSilentFailure)
                ErrorAlert(short(failure.error), failure.message);
        }
    }
    if (dismissCmd == kCancelCommand || !changeable)
        SetChanged(wasChanged);
    return dismissCmd;
}
