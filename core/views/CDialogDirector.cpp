/*
 * Runs a Dialog Manager dialog as a modal loop and turns item hits into commands. DoCommand ends
 * the dialog through EndDialog, which stores the command in endCommand; the loop runs until that
 * is no longer 0. itsDialog starts out null and has to be set before DoModalDialog is called. The
 * static event filter finds its director through cModalDirector, which ModalScope keeps up to
 * date.
 */
#include "views/CDialogDirector.h"

#include "toolbox/ui/Windows.h"

CDialogDirector* CDialogDirector::cModalDirector = nullptr;

namespace {

enum : UInt8 { kTabCharacter = 9 };

} // namespace

CDialogDirector::CDialogDirector(CDirectorOwner* owner)
    : CDirector(owner)
    , itsDialog(nullptr)
    , itsOKCommand(kOKCommand)
    , endCommand(0)
    , running(false)
{
}

CDialogDirector::~CDialogDirector()
{
    if (itsDialog)
        DisposeDialog(itsDialog);
}

CDialogDirector::ModalScope::ModalScope(CDialogDirector* director)
    : director(director)
    , outer(cModalDirector)
{
    cModalDirector = director;
    director->running = true;
    ShowWindow(GetDialogWindow(director->itsDialog));
    SelectWindow(GetDialogWindow(director->itsDialog));
}

// As a destructor this also runs when an exception leaves the loop, so a nested dialog gives the
// filter back to the outer director either way.
CDialogDirector::ModalScope::~ModalScope()
{
    HideWindow(GetDialogWindow(director->itsDialog));
    director->running = false;
    cModalDirector = outer;
}

long CDialogDirector::DoModalDialog(long okCommand)
{
    // A second run of the same director would reset the endCommand its first loop is waiting for,
    // so it counts as cancelled, as does a missing dialog.
    if (!itsDialog || running)
        return kCancelCommand;
    itsOKCommand = okCommand;
    endCommand = 0;
    SetDialogDefaultItem(itsDialog, ok);
    SetDialogCancelItem(itsDialog, cancel);
    ModalScope scope(this);
    while (endCommand == 0) {
        DialogItemIndex hit = 0;
        ModalDialog(ModalFilter, &hit);
        if (hit == ok)
            DoCommand(itsOKCommand);
        else if (hit == cancel)
            DoCommand(kCancelCommand);
        else if (hit > 0)
            DoItemHit(hit);
    }
    return endCommand;
}

void CDialogDirector::EndDialog(long command, Boolean)
{
    endCommand = command;
}

void CDialogDirector::DoCommand(long command)
{
    if (command == itsOKCommand || command == kOKCommand) {
        CommitEdits();
        EndDialog(command, true);
    } else if (command == kCancelCommand) {
        EndDialog(command, false);
    } else {
        CDirector::DoCommand(command);
    }
}

void CDialogDirector::DoItemHit(short)
{
}

void CDialogDirector::CommitEdits()
{
}

Boolean CDialogDirector::ModalFilter(DialogRef dialog, EventRecord* event, DialogItemIndex*)
{
    CDialogDirector* director = cModalDirector;
    if (!director || director->itsDialog != dialog)
        return false;
    bool leavesField = event->what == mouseDown
        || ((event->what == keyDown || event->what == autoKey) && (event->message & charCodeMask) == kTabCharacter);
    // Edits are committed before the Dialog Manager acts on the event. The filter returns false so
    // that the event still gets its normal handling.
    if (leavesField)
        director->CommitEdits();
    return false;
}
