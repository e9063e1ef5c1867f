/*
 * Gives a tool bar pane a window of its own and forwards suspend and resume to that window before
 * the base director handles them. The constructor builds both through MakeWindow, from one
 * resource ID. The command, anchoring and editing hooks have empty bodies, so calling them changes
 * nothing.
 */
#include "controls/CToolbar.h"

#include "controls/CToolBarPane.h"
#include "foundation/Failure.h"
#include "toolbox/quickdraw/Screen.h"
#include "views/CWindow.h"

#include <new>

CToolbar::CToolbar(CDirectorOwner* owner, short id)
    : CDirector(owner)
    , resID(id)
    , visible(true)
    , itsToolBar(nullptr)
{
    MakeWindow();
}

void CToolbar::InitToolbar()
{
    MakeWindow();
}

void CToolbar::EnableCmd(long)
{
}

void CToolbar::DisableCmd(long)
{
}

void CToolbar::SendCommandToGopher(long, short)
{
}

void CToolbar::Anchor(AnchorOption)
{
}

void CToolbar::Unanchor()
{
}

void CToolbar::Edit()
{
}

void CToolbar::MakeWindow()
{
    try {
        itsWindow = new CWindow(resID, true, this);
        itsToolBar = new CToolBarPane(itsWindow, this, resID);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    itsToolBar->FitToEnclosure(true, true);
    itsWindow->Move(0, GetMBarHeight());
}

short CToolbar::GetToolbarHeight()
{
    if (!visible || !itsWindow || !itsWindow->IsVisible())
        return 0;
    // The port's bounds cover the window's content, so a title bar or frame is not counted.
    Rect bounds;
    GetPortBounds(itsWindow->GetMacPort(), &bounds);
    return short(bounds.bottom - bounds.top);
}

void CToolbar::Suspend()
{
    if (itsWindow)
        itsWindow->HideSuspend();
    CDirector::Suspend();
}

void CToolbar::Resume()
{
    if (itsWindow)
        itsWindow->ShowResume();
    CDirector::Resume();
}
