#pragma once

// A director whose window is a Dialog Manager dialog, run modally: item 1 sends the OK command, item 2 Cancel
// (101); the dialog ends when a command ends it. Edit fields are committed (their change told) when the user
// leaves them: Tab, a click anywhere, or OK.

#include "foundation/CDirector.h"
#include "toolbox/ui/Dialogs.h"

enum : long { kOKCommand = 100, kCancelCommand = 101 };

class CDialogDirector : public CDirector {
public:
    explicit CDialogDirector(CDirectorOwner* owner);
    // Disposes of the dialog.
    ~CDialogDirector() override;

    // Shows the dialog and answers its events until a command ends it; hides it again and returns that command.
    virtual long DoModalDialog(long okCommand);
    // Ends the running modal dialog with command.
    virtual void EndDialog(long command, Boolean validate);
    // The OK command (after committing the fields) and Cancel end the dialog; others climb the chain.
    void DoCommand(long command) override;

    DialogRef GetDialog() const { return itsDialog; }
    Boolean IsRunning() const { return running; }

protected:
    // An enabled item other than OK and Cancel was hit.
    virtual void DoItemHit(short item);
    // The user is leaving the field being edited: tell what changed.
    virtual void CommitEdits();

    DialogRef itsDialog;

private:
    // Marks the director as running for the length of its modal loop and puts the outer one back after it.
    class ModalScope {
    public:
        explicit ModalScope(CDialogDirector* director);
        ~ModalScope();

    private:
        CDialogDirector* director;
        CDialogDirector* outer;
    };

    static Boolean ModalFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

    long itsOKCommand;
    long endCommand;
    Boolean running;
    // The director whose modal loop runs now (innermost).
    static CDialogDirector* cModalDirector;
};
