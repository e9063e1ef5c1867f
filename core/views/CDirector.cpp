/*
 * Ties a window to the chain of command: window events activate, deactivate or close the director,
 * and the director passes the news to its owner. itsGopher remembers who should get the gopher
 * role at the next activation; ProviderChanged records it, and ForgetWindow and SubordinateGone
 * reset it before it can dangle. Closing ends in the director deleting itself, and its destructor
 * takes the window along. Supervisors are cast to CDirectorOwner without a check, so nothing else
 * may supervise a director.
 */
#include "views/CDirector.h"

#include "views/CAppleEvent.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CPane.h"
#include "views/CWindow.h"

CWindow* CDirector::cTaskWindow = nullptr;

namespace {

enum : long { kCloseCommand = 4 };

// Whether bureaucrat is view or one of the views inside it; compares addresses only.
bool HoldsView(CView* view, const CBureaucrat* bureaucrat)
{
    if (view == bureaucrat)
        return true;
    for (long n = 1; n <= view->CountSubviews(); ++n) {
        if (HoldsView(view->GetNthSubview(n), bureaucrat))
            return true;
    }
    return false;
}

} // namespace

CDirector::CDirector(CDirectorOwner* owner)
    : CDirectorOwner(nullptr)
    , itsWindow(nullptr)
    , itsGopher(this)
    , deactivatedOnSuspend(false)
    , closing(false)
    , changed(false)
    , previousChanged(false)
{
    if (owner)
        IDirector(owner);
}

void CDirector::IDirector(CDirectorOwner* owner)
{
    IDirectorOwner(owner);
    owner->AddDirector(this);
}

CDirector::~CDirector()
{
    // The window is deleted if this director is its supervisor; another's window is merely let go.
    if (OwnsWindow(itsWindow))
        delete itsWindow;
    itsWindow = nullptr;
    // This can reach further up: an owning director that has no window and loses its last
    // sub-director here closes itself as well.
    if (auto* owner = static_cast<CDirectorOwner*>(itsSupervisor))
        owner->RemoveDirector(this);
    if (gApplication)
        gApplication->KillUndoTasks(this);
}

void CDirector::Activate()
{
    auto* owner = static_cast<CDirectorOwner*>(itsSupervisor);
    if (gInBackground && owner)
        owner->Resume();
    // The gopher role is handed over on the change to active alone, so a repeated call does not
    // take it from its present holder. A floating window does not take it at all.
    if (!active) {
        active = true;
        if (itsWindow && !itsWindow->IsFloating()) {
            if (!itsGopher->BecomeGopher(true))
                return;
            gSleepTime = 0;
        }
    }
    if (owner)
        owner->ActivateDirector(this);
}

void CDirector::Deactivate()
{
    auto* owner = static_cast<CDirectorOwner*>(itsSupervisor);
    if (active) {
        active = false;
        if (gGopher == this && owner && !owner->BecomeGopher(true))
            return;
    }
    if (owner)
        owner->DeactivateDirector(this);
}

void CDirector::DoCloseEvent(CAppleEvent* event)
{
    event->FailMoreRequiredParams();
    CloseWind(itsWindow);
}

void CDirector::CloseWind(CWindow* window)
{
    // Closing the main window closes the whole director, whose destructor then deletes the window.
    // Any other window is deleted alone, and the director follows if nothing is left to it. Close
    // may delete this object, so no member is touched after it.
    if (window == itsWindow) {
        Close(false);
        return;
    }
    delete window;
    if (!itsWindow && CountDirectors() == 0)
        Close(false);
}

void CDirector::ActivateWind(CWindow*)
{
    Activate();
}

void CDirector::DeactivateWind(CWindow*)
{
    Deactivate();
}

Boolean CDirector::IsActive()
{
    return active;
}

Boolean CDirector::OwnsWindow(CWindow* window)
{
    return window && window->GetSupervisor() == this;
}

CWindow* CDirector::GetWindow()
{
    return itsWindow;
}

CView* CDirector::FindViewByID(long id)
{
    return itsWindow ? itsWindow->FindViewByID(id) : nullptr;
}

void CDirector::CloneWindow(CWindow* window, CAppleEvent* event)
{
    if (auto* director = dynamic_cast<CDirector*>(itsSupervisor))
        director->CloneWindow(window, event);
}

void CDirector::ForgetWindow(CWindow* window)
{
    if (itsWindow == window)
        itsWindow = nullptr;
    // The window's views go with it: none of them may stay the gopher to be.
    if (HoldsView(window, itsGopher))
        itsGopher = this;
}

void CDirector::ChangeName(ConstStr255Param name)
{
    if (itsWindow)
        itsWindow->SetTitle(name);
}

void CDirector::Notify(CTask* task)
{
    cTaskWindow = task ? itsWindow : nullptr;
    if (task)
        SetChanged(true);
    // The changed mark was set above, so the application gets the task through NotifyClean.
    if (gApplication)
        gApplication->NotifyClean(task);
    else if (itsSupervisor) // no application (a director on its own): the chain of command takes the task
        itsSupervisor->Notify(task);
}

void CDirector::NotifyClean(CTask* task)
{
    cTaskWindow = task ? itsWindow : nullptr;
    if (gApplication)
        gApplication->NotifyClean(task);
    else if (itsSupervisor)
        itsSupervisor->NotifyClean(task);
}

Boolean CDirector::IsTaskWindowInFront()
{
    return itsWindow && gDesktop && gDesktop->GetTopWindow() == itsWindow && itsWindow == cTaskWindow
        && itsWindow->IsVisible();
}

void CDirector::SetChanged(Boolean isChanged)
{
    // One earlier state is kept, which is what ToggleChanged goes back to.
    previousChanged = changed;
    changed = isChanged;
    CBureaucrat::SetChanged(isChanged);
    if (itsWindow)
        SetWindowModified(itsWindow->GetMacWindow(), isChanged);
}

Boolean CDirector::GetChanged()
{
    return changed || CBureaucrat::GetChanged();
}

void CDirector::ToggleChanged()
{
    // SetChanged stores the present state as the previous one, so the two swap: from changed true
    // and previous false to false and true, and back again on the next call.
    SetChanged(previousChanged);
    CBureaucrat::ToggleChanged();
}

void CDirector::DoCommand(long command)
{
    if (command == kCloseCommand && itsWindow) {
        itsWindow->UserClose();
        return;
    }
    CBureaucrat::DoCommand(command);
}

void CDirector::UpdateMenus()
{
    CBureaucrat::UpdateMenus();
    if ((itsWindow || CountDirectors() > 0) && gBartender)
        gBartender->EnableCmd(kCloseCommand);
}

void CDirector::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The gopher is recorded while the director is active; changes made while it is inactive do
    // not overwrite the one to be restored.
    if (reason != kBecameGopher || !active) {
        CBureaucrat::ProviderChanged(provider, reason, info);
        return;
    }
    // Directors, this one included, are not recorded, nor are panes in windows this director does
    // not own, so the role returns to something of its own.
    if (dynamic_cast<CDirector*>(provider))
        return;
    if (auto* pane = dynamic_cast<CPane*>(provider); pane && !OwnsWindow(pane->GetWindow()))
        return;
    if (auto* bureaucrat = dynamic_cast<CBureaucrat*>(provider))
        itsGopher = bureaucrat;
}

void CDirector::SubordinateGone(CBureaucrat* gone)
{
    if (itsGopher == gone)
        itsGopher = this;
    CDirectorOwner::SubordinateGone(gone);
}

void CDirector::RemoveDirector(CDirector* director)
{
    CDirectorOwner::RemoveDirector(director);
    if (!itsWindow && CountDirectors() == 0)
        Close(false);
}

void CDirector::ActivateDirector(CDirector* director)
{
    CDirectorOwner::ActivateDirector(director);
    if (auto* owner = static_cast<CDirectorOwner*>(itsSupervisor))
        owner->ActivateDirector(this);
}

void CDirector::DeactivateDirector(CDirector* director)
{
    CDirectorOwner::DeactivateDirector(director);
    if (auto* owner = static_cast<CDirectorOwner*>(itsSupervisor))
        owner->DeactivateDirector(this);
}

void CDirector::Suspend()
{
    CDirectorOwner::Suspend();
    // Deactivating the window may clear active through DeactivateWind. It is set again so that
    // Resume can tell that this director was the active one.
    if (active && OwnsWindow(itsWindow) && itsWindow->IsActive()) {
        itsWindow->Deactivate();
        active = true;
        deactivatedOnSuspend = true;
    }
}

void CDirector::Resume()
{
    CDirectorOwner::Resume();
    if (active && OwnsWindow(itsWindow) && deactivatedOnSuspend) {
        // Activate does its full work when active is false, so the flag kept by Suspend is cleared
        // first; otherwise the gopher would not get its role back.
        active = false;
        itsWindow->Activate();
        deactivatedOnSuspend = false;
    }
}

Boolean CDirector::Close(Boolean quitting)
{
    // Sub-directors that close leave through RemoveDirector, which may call Close on this director
    // again. The flag turns that inner call away, so the object is not deleted while the outer
    // call still runs.
    if (closing)
        return false;
    closing = true;
    try {
        // A refusal or an exception clears the flag, so that the director can be closed later.
        if (!CDirectorOwner::Close(quitting)) {
            closing = false;
            return false;
        }
    } catch (...) {
        closing = false;
        throw;
    }
    // The director must have been made with new, and after a result of true the caller must not
    // use it again.
    delete this;
    return true;
}
