#pragma once

#include "toolbox/ui/Windows.h"
#include "views/CView.h"

class CDirector;

// The toolbox window kind of the framework's windows; their reference constant holds the key through which
// GetTCLWindowFromMacWindow finds the window object (a pointer does not fit the 32-bit constant).
enum : SInt16 { kFrameworkWindowKind = 1001 };

// A framework window: one toolbox window, a view in the desktop (its enclosure), supervised by its director.
// Activation goes to the director (ActivateWind / DeactivateWind), which hands the gopher role on.
class CWindow : public CView {
public:
    // From the 'WIND' resource windowID; fails with resNotFound when there is none.
    CWindow(short windowID, Boolean floating, CDirector* supervisor);
    // A window of the toolbox class with its content at contentBounds (global), for windows made in code.
    CWindow(WindowClass windowClass, const Rect& contentBounds, ConstStr255Param title, CDirector* supervisor);
    // Leaves the desktop and disposes of the toolbox window.
    ~CWindow() override;

    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    // Floating windows hide while the application is in the background and come back when it returns.
    virtual void HideSuspend();
    virtual void ShowResume();
    // Redraws the window's invalid parts at once.
    virtual void Update();
    virtual Boolean IsFloating();
    virtual Boolean IsModal();
    WindowRef GetMacWindow() const { return macWindow; }
    CGrafPtr GetMacPort() override;
    void Prepare(Boolean force) override;
    // Brings the window to the front (through the desktop).
    virtual void Select();
    // Whether a click that activates the window also acts.
    virtual Boolean WantsActClick();
    void SetActClick(Boolean acts) { actClick = acts; }

    void DispatchClick(EventRecord* event) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    virtual void UserDrag(EventRecord* event);
    virtual void UserResize(EventRecord* event);
    // Asks the director to close the window (CloseWind).
    virtual void UserClose();
    virtual void UserZoom(short part);
    // (h, v): the global position of the content's top-left.
    virtual void Move(short h, short v);
    virtual void ChangeSize(short width, short height);
    virtual void SetTitle(ConstStr255Param title);
    virtual void GetTitle(Str255 title);
    // The selection object of the window's content; null by default.
    virtual CCollaborator* GetSelection();
    virtual void GetWindowStructureRegion(RgnHandle region);
    virtual void GetWindowContentRegion(RgnHandle region);
    // A global point in the window's local coordinates.
    Point GlobalToWindow(Point global) const;

    // How updates draw: erase the update area before the panes draw (default true); draw into an off-screen
    // copy of the port first (default false).
    Boolean eraseOnUpdate;
    Boolean bufferedUpdate;

protected:
    WindowRef macWindow;
    Boolean floating;
    Boolean actClick;
    Boolean hiddenOnSuspend;
    SInt32 windowKey;
    // While a buffered update draws: the off-screen port that stands in for the window's.
    GWorldPtr updateBuffer;

private:
    void Register();
    void DrawPanes(const Rect* area);
    void CopyUpdateBuffer(const Rect* area);
};

// The window object of a framework window (kind 1001); null for any other toolbox window.
CWindow* GetTCLWindowFromMacWindow(WindowRef window);
