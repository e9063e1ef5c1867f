#pragma once

#include "controls/CQuorvexDLOGDirector.h"

// The base of the save-options dialogs of file filters, which open from the Save dialog while its own modal loop
// runs. Its modal run keeps the desktop active, hands waiting update events to the Dialog Manager's loop (so the
// Save dialog underneath keeps drawing), neither zooms nor hides the window and leaves the application's
// dialog-up state alone.
class CSaveFilterOptionsDirector : public CQuorvexDLOGDirector {
public:
    // plugIn: the plug-in whose resources hold the dialog, null for the application's own.
    CSaveFilterOptionsDirector(short dialogID, CDirectorOwner* owner, CPlugIn* plugIn, CClassRegistry* registry);
    ~CSaveFilterOptionsDirector() override;

    // Answers the command that ended the dialog; a cancelled or unchangeable run puts the changed mark back.
    long DoChangeableModalDialog(long defaultCommand, Boolean changeable) override;
};
