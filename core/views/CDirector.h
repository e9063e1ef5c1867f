#pragma once

#include "views/CDirectorOwner.h"

class CAppleEvent;
class CView;
class CWindow;

// Owns one window and stands between the window's views and the rest of the chain of command: activates and
// deactivates with its window, hands the gopher role to the view that should have it whenever the window comes
// to the front, keeps the window's changed mark, passes undoable tasks to the application and closes itself
// (with everything it owns) on request, on quitting, or when its window is closed. A subclass makes the window
// into itsWindow, with this director as the window's supervisor.
class CDirector : public CDirectorOwner {
public:
    explicit CDirector(CDirectorOwner* owner = nullptr);
    // Deletes its own window, leaves its owner, drops the application's undo task it owns, then deletes its
    // sub-directors.
    ~CDirector() override;

    void IDirector(CDirectorOwner* owner);

    virtual void Activate();
    virtual void Deactivate();
    // A close event addressed to the director: closes its window.
    virtual void DoCloseEvent(CAppleEvent* event);
    // The close box of window was used.
    virtual void CloseWind(CWindow* window);
    virtual void ActivateWind(CWindow* window);
    virtual void DeactivateWind(CWindow* window);
    virtual Boolean IsActive();
    virtual Boolean OwnsWindow(CWindow* window);
    virtual CWindow* GetWindow();
    virtual CView* FindViewByID(long id);
    virtual void CloneWindow(CWindow* window, CAppleEvent* event);
    virtual void ChangeName(ConstStr255Param name);

    void Notify(CTask* task) override;
    void NotifyClean(CTask* task) override;
    Boolean IsTaskWindowInFront() override;
    void SetChanged(Boolean changed) override;
    Boolean GetChanged() override;
    void ToggleChanged() override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void SubordinateGone(CBureaucrat* gone) override;

    void RemoveDirector(CDirector* director) override;
    void ActivateDirector(CDirector* director) override;
    void DeactivateDirector(CDirector* director) override;
    void Suspend() override;
    void Resume() override;
    // Refuses (false, nothing done) while a close of this director is under way; otherwise closes the
    // sub-directors and, when they all agreed, deletes this director.
    Boolean Close(Boolean quitting) override;

    // Called by a window that goes away, so that the director does not keep it.
    void ForgetWindow(CWindow* window);
    CBureaucrat* GetGopher() const { return itsGopher; }
    Boolean IsClosing() const { return closing; }

    // The window of the director through which the last undoable task was reported; null for a null task.
    static CWindow* cTaskWindow;

protected:
    CWindow* itsWindow;
    CBureaucrat* itsGopher;
    Boolean deactivatedOnSuspend;
    Boolean closing;
    Boolean changed;
    Boolean previousChanged;
};
