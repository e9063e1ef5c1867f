#pragma once

// The director of a dialog window (CDialog): the OK command (100) ends the dialog after its fields validate,
// Cancel (101) ends it and hides the window; the modal loop keeps the user inside the dialog, with every menu
// disabled, until one of them or a close arrives.
//
// A director may instead run a Dialog Manager dialog (itsDialog) made by a subclass: item 1 then sends the OK
// command, item 2 Cancel, other enabled items reach DoItemHit, and edit fields are committed (their change told)
// when the user leaves them: Tab, a click anywhere, or OK.

#include "toolbox/ui/Dialogs.h"
#include "views/CDirector.h"

class CDialog;

enum : long { kOKCommand = 100, kCancelCommand = 101 };

class CDialogDirector : public CDirector {
public:
    explicit CDialogDirector(CDirectorOwner* owner);
    // Disposes of the Dialog Manager dialog, when there is one.
    ~CDialogDirector() override;

    void IDialogDirector(CDirectorOwner* owner);

    // The modal loop with changeable false; returns the command that ended it.
    virtual long DoModalDialog(long defaultCommand);
    // Runs the dialog modally until a command ends it; the director's changed mark is put back afterwards when
    // the dialog was cancelled or is not changeable. Whatever way the loop ends, a failure included, the menus
    // are enabled again.
    virtual long DoChangeableModalDialog(long defaultCommand, Boolean changeable);
    virtual Boolean Validate();
    virtual void BeginModalDialog();
    // Starts a modeless dialog: the window comes to the front and its first field takes the focus.
    virtual void BeginDialog();
    // False (and the dialog goes on) when validate is asked and a field is invalid.
    virtual Boolean EndDialog(long command, Boolean validate);
    virtual void DisableTheMenus();
    virtual void EnableTheMenus();

    void DoCommand(long command) override;
    void UpdateMenus() override;
    Boolean BecomeGopher(Boolean become) override;
    // A modal dialog ends with command 4 (after the same validation as OK) and closes nothing.
    Boolean Close(Boolean quitting) override;

    // The command that ended the dialog; 0 while it runs.
    long GetDismissCommand() const { return dismissCmd; }
    DialogRef GetDialog() const { return itsDialog; }
    Boolean IsRunning() const { return running; }

protected:
    // The first view that can be the gopher (or the window) takes the focus, its text selected.
    void FocusFirstField();

    // Dialog Manager dialogs: an enabled item other than OK and Cancel was hit.
    virtual void DoItemHit(short item);
    // Dialog Manager dialogs: the user is leaving the field being edited: tell what changed.
    virtual void CommitEdits();

    long dismissCmd;
    long savedMenuState;
    DialogRef itsDialog;

private:
    long RunToolboxDialog(long okCommand);
    void EndForQuit();
    static Boolean ModalFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

    long itsOKCommand;
    Boolean running;
    // The director whose Dialog Manager loop runs now (innermost).
    static CDialogDirector* cModalDirector;
};
