/*
 * Makes a CDLOGDialog supervised by this director and centres it if a decorator exists; the
 * constructor and the two-step form both end in IDLOGDirectorX, which makes a new window per call.
 */
#include "controls/CDLOGDirector.h"

#include "controls/CDLOGDialog.h"
#include "views/CDecorator.h"

CDLOGDirector::CDLOGDirector()
    : CDialogDirector(nullptr)
{
}

CDLOGDirector::CDLOGDirector(short dialogID, CDirectorOwner* owner)
    : CDialogDirector(owner)
{
    IDLOGDirectorX(dialogID);
}

void CDLOGDirector::IDLOGDirector(short dialogID, CDirectorOwner* owner)
{
    IDialogDirector(owner);
    IDLOGDirectorX(dialogID);
}

void CDLOGDirector::IDLOGDirectorX(short dialogID)
{
    itsWindow = new CDLOGDialog(dialogID, this);
    if (gDecorator)
        gDecorator->CenterWindow(itsWindow);
}
